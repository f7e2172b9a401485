#include "shell/runtime.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace nerith::shell {

struct Runtime::Pool {
  explicit Pool(unsigned threads) : pool(threads) {}
  asio::thread_pool pool;
};

Runtime::Runtime(unsigned threads) : pool_(std::make_unique<Pool>(threads)) {}

Runtime::~Runtime() { pool_->pool.join(); }

void Runtime::spawn(std::function<void()> task) { asio::post(pool_->pool, std::move(task)); }

}  // namespace nerith::shell
