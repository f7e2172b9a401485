#pragma once
// The async runtime: a pool of worker threads for the asynchronous commands, and threads of their
// own for the tasks that wait on the user, so that these never hold a worker.

#include <functional>
#include <memory>

namespace nerith::shell {

class Runtime {
 public:
  explicit Runtime(unsigned threads);
  ~Runtime();  // waits for running tasks to finish, blocking ones included
  void spawn(std::function<void()> task);
  // Runs `task` on a new thread: for work that may wait on the user for as long as they like.
  void spawn_blocking(std::function<void()> task);

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

// The pool's size when the builder names none: at least two, else one per core.
unsigned default_worker_threads();

}  // namespace nerith::shell
