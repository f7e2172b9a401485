// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "shell/event_loop.h"
#include "shell/platform/windows/wide_text.h"

#ifdef NERITH_WEBVIEW2
#include "shell/platform/windows/com_apartment.h"
#include "shell/platform/windows/webview2_environment.h"
#include "shell/platform/windows/webview_window_windows.h"
#include "shell/user_data_folder.h"
#include "shell/window_host.h"
#else
#include "shell/main_loop.h"
#endif

namespace nerith::shell {
namespace {

using nerith::windows_platform::to_wide;

// A box for a user who started the program from the desktop, where nobody reads the error
// stream. Work posted meanwhile (a later launch's hand-over) still runs while it is open.
void show_error_box(const std::string& why) {
  ::MessageBoxW(nullptr, to_wide(why).c_str(), L"Nerith", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

#ifdef NERITH_WEBVIEW2
// The web view's profile: per user and machine, named by the application identifier; never
// beside the executable, whose folder the user may not be able to write.
std::wstring web_view_profile_folder(const AppContext& context) {
  wchar_t* folder = nullptr;
  const HRESULT found =
      ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder);
  std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(folder, &::CoTaskMemFree);
  std::wstring local = SUCCEEDED(found) && folder ? folder : L"";
  if (const wchar_t* env = ::_wgetenv(L"LOCALAPPDATA"); local.empty() && env && *env) local = env;
  if (local.empty()) local = user_data_folder().wstring();
  return local + L"\\" + to_wide(context.config.identifier) + L"\\EBWebView";
}

class Win32WindowHost : public WindowHost {
 public:
  Status start() override {
    auto factory = windows_platform::environment_factory();
    if (!factory) {
      show_error_box(factory.error());
      return make_error(factory.error());
    }
    factory_ = std::move(factory).value();
    return {};
  }

  void create_window(App& app, const WindowConfig& config) override {
    windows_platform::WebViewHost host{factory_, web_view_profile_folder(app.context()),
                                       [this](const std::string& why) {
                                         if (!failure_) failure_ = why;
                                         show_error_box(why);
                                       }};
    if (windows_platform::create_webview_window(app, config, host)) ++windows_;
  }

  Status run_loop() override {
    // Each window ends the loop when it is destroyed, after a failure too.
    MSG message{};
    while (windows_ > 0 && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (failure_) return make_error(*failure_);
    return {};
  }

 private:
  // The web view's objects live in this thread's single-threaded apartment.
  ComApartment apartment_;
  windows_platform::EnvironmentFactory factory_;
  int windows_ = 0;
  std::optional<std::string> failure_;
};
#endif

}  // namespace

int run_event_loop(App& app, std::function<void(App&, RunEvent)> on_event) {
#ifdef NERITH_WEBVIEW2
  Win32WindowHost host;
  return run_window_host(app, host, on_event);
#else
  (void)app;
  (void)on_event;
  mark_main_thread();
  // This build was made without the web view's SDK, so no window can host the page.
  const std::string why = "This build of Nerith has no web view: it cannot show its window.";
  std::fprintf(stderr, "error while running the application: %s\n", why.c_str());
  std::fflush(stderr);
  show_error_box(why);
  return 101;
#endif
}

}  // namespace nerith::shell
