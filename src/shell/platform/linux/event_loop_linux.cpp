/*
 * Gives run_window_host the GTK steps. start opens the display and records whether automation was
 * requested, create_window builds a web view window with those options, and run_loop blocks in
 * gtk_main until the loop quits. start must run before create_window, because it fills the options
 * each window takes.
 */
#include <gtk/gtk.h>

#include "shell/event_loop.h"
#include "shell/launch_options.h"
#include "shell/platform/linux/webview_window_linux.h"
#include "shell/window_host.h"

namespace nerith::shell {
namespace {

class GtkWindowHost : public WindowHost {
 public:
  Status start() override {
    if (!gtk_init_check(nullptr, nullptr)) return make_error("cannot open a display");
    options_.automation = automation_requested();
    return {};
  }
  void create_window(App& app, const WindowConfig& config) override {
    linux_platform::create_webview_window(app, config, options_);
  }
  Status run_loop() override {
    gtk_main();
    return {};
  }

 private:
  linux_platform::WebViewOptions options_;
};

}  // namespace

int run_event_loop(App& app, std::function<void(App&, RunEvent)> on_event) {
  GtkWindowHost host;
  return run_window_host(app, host, on_event);
}

}  // namespace nerith::shell
