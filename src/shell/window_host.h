#pragma once
// The sequence every platform's run_event_loop follows, over the platform's window host. A host
// provides: start (open the display, the web view's environment), one window per configured
// window, and its loop, which returns once the last window has closed.

#include <functional>

#include "context/app_context.h"
#include "shell/app.h"
#include "shell/event_loop.h"
#include "shell/result.h"

namespace nerith::shell {

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Main thread, before any window; the error says why no window can be shown.
  virtual Status start() = 0;
  // Creates the window and adds it to `app`.
  virtual void create_window(App& app, const WindowConfig& config) = 0;
  // Serves the windows until the last one closes; the error says why the windows could not be
  // shown after all (a web view that failed once the loop was running).
  virtual Status run_loop() = 0;
};

// Marks the main thread, starts the host, creates the windows configured to be created, tells
// `on_event` Ready, runs the setup hook, the loop, stops the facilities and tells it Exit. The
// process's exit code: 0, or 101 with the failed step on the standard error stream.
int run_window_host(App& app, WindowHost& host,
                    const std::function<void(App&, RunEvent)>& on_event);

// With NERITH_TRACE_STARTUP set, the benchmarks learn when the page finished loading (wall
// clock, milliseconds) from one line on the standard error stream.
bool startup_trace_requested();
void trace_page_loaded();

}  // namespace nerith::shell
