#include <gtk/gtk.h>

#include "shell/event_loop.h"
#include "shell/main_loop.h"

namespace nerith::shell {

int run_event_loop(App& app, std::function<void(App&, RunEvent)> on_event) {
  mark_main_thread();
  gtk_init(nullptr, nullptr);
  on_event(app, RunEvent::Ready);
  if (app.setup_hook()) {
    if (auto ok = app.setup_hook()(app); !ok) return 101;
  }
  gtk_main();
  on_event(app, RunEvent::Exit);
  return 0;
}

}  // namespace nerith::shell
