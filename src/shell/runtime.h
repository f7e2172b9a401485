#pragma once
// The async runtime: a pool of worker threads for the asynchronous commands.

#include <functional>
#include <memory>

namespace nerith::shell {

class Runtime {
 public:
  explicit Runtime(unsigned threads);
  ~Runtime();  // waits for running tasks to finish
  void spawn(std::function<void()> task);

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

}  // namespace nerith::shell
