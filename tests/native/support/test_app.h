#pragma once
// In-process stand-ins for the parts of the shell that need a display: a window that records
// the events delivered to its page, a reply sink that records the answer, and a main-loop pump.

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/app.h"
#include "shell/main_loop.h"
#include "shell/window.h"
#include "support/temp_dir.h"

namespace nerith::testing {

class RecordingWindow : public shell::Window {
 public:
  explicit RecordingWindow(std::string label = "main") : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  void deliver_event(const std::string& name, const std::string& payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(name, payload);
  }
  Status unminimize() override {
    ++unminimized;
    return {};
  }
  Status set_focus() override {
    ++focused;
    return {};
  }
  std::vector<std::pair<std::string, std::string>> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  int unminimized = 0;
  int focused = 0;

 private:
  std::string label_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
};

// Answers land in a future, whichever thread answers.
class FutureSink : public shell::ReplySink {
 public:
  explicit FutureSink(std::promise<Result<Json>> promise) : promise_(std::move(promise)) {}
  void deliver(Result<Json> answer) override { promise_.set_value(std::move(answer)); }

 private:
  std::promise<Result<Json>> promise_;
};

struct PendingCall {
  shell::Invocation call;
  std::future<Result<Json>> answer;
};

inline PendingCall make_call(std::string command, Json args) {
  std::promise<Result<Json>> promise;
  auto future = promise.get_future();
  return PendingCall{shell::Invocation(std::move(command), std::move(args),
                                       std::make_unique<FutureSink>(std::move(promise))),
                     std::move(future)};
}

// Iterates the main thread's loop until `done` holds or the deadline passes.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    shell::iterate_main_loop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace nerith::testing
