/*
 * Blocks the calling worker until posted work has run on the main thread, with a promise as the
 * signal.
 */
#include "shell/main_loop.h"

#include <future>

namespace nerith::shell {

void run_on_main_and_wait(std::function<void()> work) {
  std::promise<void> done;
  auto finished = done.get_future();
  post_to_main([&] {
    work();
    done.set_value();
  });
  finished.wait();
}

}  // namespace nerith::shell
