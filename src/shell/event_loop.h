#pragma once
// The platform's event loop: creates the configured windows at Ready, runs the setup hook and
// serves the windows until the last one closes.

#include <functional>

#include "shell/app.h"

namespace nerith::shell {

enum class RunEvent { Ready, ExitRequested, Exit };

// Returns the process's exit code once the last window has closed.
int run_event_loop(App& app, std::function<void(App&, RunEvent)> on_event);

}  // namespace nerith::shell
