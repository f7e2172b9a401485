#pragma once
// Hand-off to the main thread's event loop (the GLib main context; a message-only window on
// Windows). Workers and watcher threads never touch the window or the web view; they post the
// work here instead.

#include <functional>

namespace nerith::shell {

// Runs `work` on the main thread, soon; returns at once. Safe from any thread.
void post_to_main(std::function<void()> work);

// Runs `work` on the main thread and waits for it to finish. Must not be called on the main thread.
void run_on_main_and_wait(std::function<void()> work);

bool on_main_thread();

// Main thread: handles what is already pending on the loop and returns without waiting, for a
// caller that drives the loop itself (the native suites).
void iterate_main_loop();

// Records the calling thread as the main thread; the event loop calls it before anything else.
void mark_main_thread();

}  // namespace nerith::shell
