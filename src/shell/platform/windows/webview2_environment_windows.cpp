/*
 * Supplies the function that starts a WebView2 environment. It is either the one set with
 * set_environment_factory, held in a function-local static, or one that wraps the loader's
 * CreateCoreWebView2EnvironmentWithOptions, looked up again on each call while none is set.
 * Failures come back as errors that name the step, and environment_failure_text words a failed
 * HRESULT for the user.
 */
#include <cstdio>

#include "shell/platform/windows/webview2_environment.h"
#include "shell/system_error.h"

namespace nerith::shell::windows_platform {
namespace {

using CreateWithOptions =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

EnvironmentFactory& injected() {
  static EnvironmentFactory factory;
  return factory;
}

}  // namespace

Result<EnvironmentFactory> load_environment_factory() {
  // The loader ships beside the executable; the library stays loaded for the process.
  HMODULE loader =
      ::LoadLibraryExW(L"WebView2Loader.dll", nullptr,
                       LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!loader)
    return make_error("load WebView2Loader.dll: " +
                      os_error_text(static_cast<int>(::GetLastError())));
  auto create = reinterpret_cast<CreateWithOptions>(reinterpret_cast<void*>(
      ::GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
  if (!create)
    return make_error("load WebView2Loader.dll: " +
                      os_error_text(static_cast<int>(::GetLastError())));
  return EnvironmentFactory(
      [create](PCWSTR folder, ICoreWebView2EnvironmentOptions* options,
               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) {
        // The wrapper passes null as the browser executable folder, so the installed runtime is
        // used, and forwards the other arguments unchanged.
        return create(nullptr, folder, options, completed);
      });
}

void set_environment_factory(EnvironmentFactory factory) { injected() = std::move(factory); }

Result<EnvironmentFactory> environment_factory() {
  if (injected()) return injected();
  return load_environment_factory();
}

std::string environment_failure_text(HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  // ERROR_FILE_NOT_FOUND is worded as a missing runtime, and any other code goes through
  // os_error_text. Both end with the code in hex: E_FAIL, for example, shows as 0x80004005.
  const std::string cause = result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                                ? "no Microsoft Edge WebView2 Runtime is installed"
                                : os_error_text(static_cast<int>(result));
  return "start the WebView2 runtime: " + cause + " (" + code + ")";
}

}  // namespace nerith::shell::windows_platform
