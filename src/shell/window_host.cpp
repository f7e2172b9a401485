/*
 * Runs the startup and shutdown sequence over any WindowHost, and gives the startup trace its
 * switch and its timestamp line.
 */
#include "shell/window_host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/main_loop.h"

namespace nerith::shell {

int run_window_host(App& app, WindowHost& host,
                    const std::function<void(App&, RunEvent)>& on_event) {
  mark_main_thread();
  if (auto started = host.start(); !started) {
    std::fprintf(stderr, "error while running the application: %s\n", started.error().c_str());
    return 101;
  }
  for (const WindowConfig& config : app.context().config.windows) {
    if (config.create) host.create_window(app, config);
  }
  on_event(app, RunEvent::Ready);
  // The hook is tested before it is called. A failing hook returns 101 before the loop, so neither
  // stop_facilities nor the Exit event runs.
  if (app.setup_hook()) {
    if (auto ok = app.setup_hook()(app); !ok) {
      std::fprintf(stderr, "error while running the setup hook: %s\n", ok.error().c_str());
      return 101;
    }
  }
  // Facilities are stopped and Exit is sent even when the loop failed; only after that is the
  // loop's error printed.
  const Status served = host.run_loop();
  stop_facilities(app);
  on_event(app, RunEvent::Exit);
  if (!served) {
    std::fprintf(stderr, "error while running the application: %s\n", served.error().c_str());
    return 101;
  }
  return 0;
}

bool startup_trace_requested() { return std::getenv("NERITH_TRACE_STARTUP") != nullptr; }

void trace_page_loaded() {
  // Wall-clock milliseconds since the epoch, so the value can be compared with times taken in
  // other processes.
  auto now = std::chrono::system_clock::now().time_since_epoch();
  long long now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  std::fprintf(stderr, "nerith-trace page-loaded %lld\n", now_ms);
}

}  // namespace nerith::shell
