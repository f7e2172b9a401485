#pragma once
// One page call on its way to its single answer.

#include <atomic>
#include <memory>
#include <string>

#include "shell/json.h"
#include "shell/result.h"

namespace nerith::shell {

// Where the answer of a call goes. The platform's sink hands it to the web view on the main
// thread; tests use a recording sink. deliver() is called exactly once, from any thread.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void deliver(Result<Json> answer) = 0;
};

// Who made a call: the window's label and whether its page is the app's own.
struct CallOrigin {
  std::string window_label;
  bool local_page = false;
};

class Invocation {
 public:
  Invocation(std::string command, Json args, std::unique_ptr<ReplySink> sink,
             bool bytes_payload = false);
  Invocation(Invocation&&) noexcept = default;
  Invocation& operator=(Invocation&&) noexcept = default;
  Invocation(const Invocation&) = delete;
  Invocation& operator=(const Invocation&) = delete;
  // A call that was never answered is answered here, so the page's promise always settles.
  ~Invocation();

  const std::string& command() const { return command_; }
  const Json& args() const { return args_; }
  // True when the page sent raw bytes instead of a JSON object of arguments.
  bool bytes_payload() const { return bytes_payload_; }
  bool answered() const { return !sink_; }

  void resolve(Json value);
  void reject(std::string error);
  void answer(Result<Json> answer);

 private:
  std::string command_;
  Json args_;
  std::unique_ptr<ReplySink> sink_;
  bool bytes_payload_ = false;
};

// The shell's name for answering a call; each call is answered at most once.
void resolve_call(Invocation& call, Result<Json> answer);

}  // namespace nerith::shell
