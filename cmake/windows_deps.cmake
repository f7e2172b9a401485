# Libraries of the Windows build. nlohmann-json and Asio are header-only, so the host's copies
# serve; they are linked into a folder of their own because the host's include folder as a
# whole would put glibc's headers in front of the toolchain's.
set(NERITH_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${NERITH_HOST_HEADERS})
foreach(header nlohmann asio asio.hpp)
  find_path(found_${header} ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT found_${header})
    message(FATAL_ERROR "${header} not found in /usr/include (nlohmann-json3-dev, libasio-dev)")
  endif()
  if(NOT EXISTS ${NERITH_HOST_HEADERS}/${header})
    file(CREATE_LINK ${found_${header}}/${header} ${NERITH_HOST_HEADERS}/${header} SYMBOLIC)
  endif()
endforeach()
add_library(nerith_host_headers INTERFACE)
target_include_directories(nerith_host_headers SYSTEM INTERFACE ${NERITH_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS nerith_host_headers)
# Asio's Windows back end needs Winsock even for a thread pool.
target_link_libraries(nerith_host_headers INTERFACE ws2_32 mswsock)

set(NERITH_PLATFORM_LIBRARIES shlwapi shell32 ole32 uuid advapi32 user32 comctl32)

# GoogleTest from the source that Debian's googletest package ships.
set(NERITH_GTEST_SOURCE /usr/src/googletest)
macro(nerith_add_gtest)
  if(NOT EXISTS ${NERITH_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's source is missing at ${NERITH_GTEST_SOURCE} (googletest)")
  endif()
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${NERITH_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endmacro()
