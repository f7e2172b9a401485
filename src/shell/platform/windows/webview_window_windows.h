#pragma once
// The Win32 window with its web view: the page and local-file schemes, the call channel, events,
// file drops and the navigation policy, over the SDK's interfaces.

#include <functional>
#include <memory>
#include <string>

#include "context/app_context.h"
#include "shell/app.h"
#include "shell/platform/windows/webview2_environment.h"
#include "shell/window.h"

namespace nerith::shell::windows_platform {

// What makes the window's web view, and where its profile lives.
struct WebViewHost {
  EnvironmentFactory environment;
  std::wstring user_data_folder;
  // Called on the main thread when the web view cannot be had; the window then closes and the
  // event loop ends with exit code 101.
  std::function<void(const std::string& why)> on_failure;
};

// Creates the configured window; the result is also added to `app`. The web view follows
// asynchronously, once the environment and its controller are ready.
std::shared_ptr<Window> create_webview_window(App& app, const WindowConfig& config,
                                              const WebViewHost& host);

// The page's request address split as the scheme handler needs it.
struct RequestAddress {
  std::string scheme;
  std::string host;
  std::string path;  // still percent-encoded; without query and fragment; "/" when empty
};
RequestAddress split_request_address(std::string_view uri);

}  // namespace nerith::shell::windows_platform
