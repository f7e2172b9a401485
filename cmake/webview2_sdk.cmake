# The system web view's SDK for the Windows build: one pinned version of the package, restored
# with the dotnet client into a cache of this build folder and checked against the hash pinned
# here before anything of it is used. Nothing of the package is kept in the source tree.
# Sets NERITH_WEBVIEW2_FOUND, NERITH_WEBVIEW2_VERSION, NERITH_WEBVIEW2_INCLUDE (the package's
# header) and NERITH_WEBVIEW2_LOADER (the x64 loader library).
set(NERITH_WEBVIEW2_VERSION 1.0.3719.77)
# The .nupkg's SHA-512, as the NuGet client records it (base64).
set(NERITH_WEBVIEW2_SHA512
  "Cpq7EGgijiCN0lg1RlTZuZcRkzyo/USU9cEJMSPh6FG4PLjmTEpJ5NKuJqQ06ONnVVARCcTLf31IjjhFJUrApw==")
set(NERITH_WEBVIEW2_FOUND OFF)

set(sdk_cache ${CMAKE_BINARY_DIR}/webview2-sdk)
set(sdk_package ${sdk_cache}/packages/microsoft.web.webview2/${NERITH_WEBVIEW2_VERSION})
set(sdk_nupkg ${sdk_package}/microsoft.web.webview2.${NERITH_WEBVIEW2_VERSION}.nupkg)

# The command as the user's PATH gives it.
find_program(NERITH_DOTNET dotnet NO_CMAKE_FIND_ROOT_PATH NO_CMAKE_SYSTEM_PATH)
if(NOT EXISTS ${sdk_nupkg} AND NOT NERITH_DOTNET)
  message(STATUS "webview2: the dotnet command is missing, so nerith.exe is built without its web view host")
  return()
endif()
if(NOT EXISTS ${sdk_nupkg})
  # A project that only downloads the package; its framework is the installed SDK's own, so that
# nothing else is fetched.
  file(MAKE_DIRECTORY ${sdk_cache})
  file(WRITE ${sdk_cache}/restore.csproj
"<Project Sdk=\"Microsoft.NET.Sdk\">
  <PropertyGroup>
    <TargetFramework>net$(BundledNETCoreAppTargetFrameworkVersion)</TargetFramework>
  </PropertyGroup>
  <ItemGroup>
    <PackageDownload Include=\"Microsoft.Web.WebView2\" Version=\"[${NERITH_WEBVIEW2_VERSION}]\" />
  </ItemGroup>
</Project>
")
  message(STATUS "webview2: restoring Microsoft.Web.WebView2 ${NERITH_WEBVIEW2_VERSION}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
            ${NERITH_DOTNET} restore ${sdk_cache}/restore.csproj --packages ${sdk_cache}/packages
    WORKING_DIRECTORY ${sdk_cache}
    RESULT_VARIABLE restored OUTPUT_VARIABLE restore_output ERROR_VARIABLE restore_output)
  if(NOT restored EQUAL 0 OR NOT EXISTS ${sdk_nupkg})
    message(FATAL_ERROR "webview2: restoring Microsoft.Web.WebView2 ${NERITH_WEBVIEW2_VERSION} failed:\n${restore_output}")
  endif()
endif()

# The package as downloaded must be the one pinned, and the unpacked files those the client
# recorded for it.
execute_process(
  COMMAND node -e "process.stdout.write(require('crypto').createHash('sha512').update(require('fs').readFileSync(process.argv[1])).digest('base64'))" ${sdk_nupkg}
  OUTPUT_VARIABLE sdk_base64 RESULT_VARIABLE encoded)
file(READ ${sdk_nupkg}.sha512 sdk_recorded)
string(STRIP "${sdk_recorded}" sdk_recorded)
if(NOT encoded EQUAL 0 OR NOT sdk_base64 STREQUAL NERITH_WEBVIEW2_SHA512
   OR NOT sdk_recorded STREQUAL NERITH_WEBVIEW2_SHA512)
  message(FATAL_ERROR "webview2: ${sdk_nupkg} does not have the pinned SHA-512 "
                      "(got ${sdk_base64}, recorded ${sdk_recorded}); remove ${sdk_cache} to restore it again")
endif()

set(NERITH_WEBVIEW2_INCLUDE ${sdk_package}/build/native/include)
set(NERITH_WEBVIEW2_LOADER ${sdk_package}/build/native/x64/WebView2Loader.dll)
foreach(needed ${NERITH_WEBVIEW2_INCLUDE}/WebView2.h ${NERITH_WEBVIEW2_LOADER})
  if(NOT EXISTS ${needed})
    message(FATAL_ERROR "webview2: the restored package has no ${needed}")
  endif()
endforeach()
set(NERITH_WEBVIEW2_FOUND ON)
message(STATUS "webview2: Microsoft.Web.WebView2 ${NERITH_WEBVIEW2_VERSION}, SHA-512 checked")
