#pragma once
// The scripts that the shell and its registered facilities add to every page at document start.

#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"

namespace nerith::shell {

// In order: the event registry behind window.__nerithEmit, the count of processors the process
// may use (window.__nerithUsableCores), then one script per registered facility that has one
// (shell: link clicks; opener: link clicks; dialog: alert and confirm).
std::vector<std::string> page_scripts(const App& app);

// For a web view whose page posts only text messages (WebView2): the bridge that gives the page
// the calling interface it has on WebKitGTK, window.webkit.messageHandlers.nerith. It runs before
// every other page script.
std::string_view web_message_bridge_script();

}  // namespace nerith::shell
