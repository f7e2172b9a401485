/*
 * Pool tasks go to an asio thread pool, and blocking tasks run on detached threads counted under
 * one mutex. Destruction joins the pool, then waits for that count to reach zero.
 */
#include "shell/runtime.h"

#include <algorithm>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace nerith::shell {

struct Runtime::Pool {
  explicit Pool(unsigned threads) : pool(threads) {}
  asio::thread_pool pool;
  std::mutex mutex;
  std::condition_variable blocking_done;
  unsigned blocking_running = 0;
};

Runtime::Runtime(unsigned threads) : pool_(std::make_unique<Pool>(threads)) {}

Runtime::~Runtime() {
  pool_->pool.join();
  std::unique_lock lock(pool_->mutex);
  // Each detached thread holds a raw pointer to Pool, so Pool must outlive the last decrement and
  // notify.
  pool_->blocking_done.wait(lock, [&] { return pool_->blocking_running == 0; });
}

void Runtime::spawn(std::function<void()> task) { asio::post(pool_->pool, std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> task) {
  {
    std::lock_guard lock(pool_->mutex);
    // Counted before the thread starts, so the destructor cannot miss a task that has only just
    // been spawned.
    ++pool_->blocking_running;
  }
  // Detached, and counted instead of joined, so that a finished thread leaves nothing behind.
  std::thread([pool = pool_.get(), task = std::move(task)] {
    task();
    std::lock_guard lock(pool->mutex);
    --pool->blocking_running;
    pool->blocking_done.notify_all();
  }).detach();
}

// hardware_concurrency may report 0, which gives 2; eight cores give 8.
unsigned default_worker_threads() { return std::max(2u, std::thread::hardware_concurrency()); }

}  // namespace nerith::shell
