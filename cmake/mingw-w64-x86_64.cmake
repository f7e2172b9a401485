# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread and
# std::mutex). Everything links statically so that the .exe files need no toolchain DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NERITH_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NERITH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NERITH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${NERITH_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_COMPILER ${NERITH_MINGW_TRIPLE}-gcc-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${NERITH_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Wide-character Win32 entry points, and no min/max macros over std::min/std::max.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# Tests and tools run through Wine; scripts/test.sh provides a private prefix.
find_program(NERITH_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NERITH_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NERITH_WINE64})
endif()
