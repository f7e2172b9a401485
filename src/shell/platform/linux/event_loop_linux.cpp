#include <gtk/gtk.h>

#include <cstdio>

#include "shell/event_loop.h"
#include "shell/launch_options.h"
#include "shell/main_loop.h"
#include "shell/platform/linux/webview_window_linux.h"

namespace nerith::shell {

// shell/launch_options.h

int run_event_loop(App& app, std::function<void(App&, RunEvent)> on_event) {
  mark_main_thread();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running the application: cannot open a display\n");
    return 101;
  }
  linux_platform::WebViewOptions options;
  options.automation = automation_requested();
  for (const WindowConfig& config : app.context().config.windows) {
    if (config.create) linux_platform::create_webview_window(app, config, options);
  }
  on_event(app, RunEvent::Ready);
  if (app.setup_hook()) {
    if (auto ok = app.setup_hook()(app); !ok) {
      std::fprintf(stderr, "error while running the setup hook: %s\n", ok.error().c_str());
      return 101;
    }
  }
  gtk_main();
  stop_facilities(app);
  on_event(app, RunEvent::Exit);
  return 0;
}

}  // namespace nerith::shell
