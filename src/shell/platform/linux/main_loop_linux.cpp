#include <glib.h>

#include <memory>
#include <thread>

#include "shell/main_loop.h"

namespace nerith::shell {
namespace {

std::thread::id g_main_thread = std::this_thread::get_id();

gboolean run_posted(gpointer data) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  (*work)();
  return G_SOURCE_REMOVE;
}

}  // namespace

void mark_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void post_to_main(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));  // owned by run_posted
  // An idle source is never run re-entrantly from inside the caller, even on the main thread.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, boxed, nullptr);
}

void iterate_main_loop() { g_main_context_iteration(nullptr, FALSE); }

}  // namespace nerith::shell
