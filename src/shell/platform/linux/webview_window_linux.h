#pragma once
// The GTK window with its WebKitGTK view: page and local-file schemes, the call channel, events,
// file drops, navigation policy and, in automation builds, the WebDriver session.

#include <memory>

#include "context/app_context.h"
#include "shell/app.h"
#include "shell/window.h"

namespace nerith::shell::linux_platform {

struct WebViewOptions {
  bool automation = false;  // the process was started with --automation by a WebDriver
};

// Creates the configured window; the result is also added to `app`.
std::shared_ptr<Window> create_webview_window(App& app, const WindowConfig& config,
                                              const WebViewOptions& options);

}  // namespace nerith::shell::linux_platform
