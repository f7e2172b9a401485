/*
 * Holds one call's reply sink until the first answer moves it out. Later answers are ignored,
 * answered() turns true, and the destructor answers any unanswered call with an error.
 */
#include "shell/invocation.h"

namespace nerith::shell {

Invocation::Invocation(std::string command, Json args, std::unique_ptr<ReplySink> sink,
                       bool bytes_payload)
    : command_(std::move(command)),
      args_(std::move(args)),
      sink_(std::move(sink)),
      bytes_payload_(bytes_payload) {}

Invocation::~Invocation() {
  if (sink_) answer(make_error("command " + command_ + " ended without an answer"));
}

void Invocation::answer(Result<Json> answer) {
  if (!sink_) return;
  // The sink is moved out before deliver, so any answer made during delivery finds no sink and
  // does nothing.
  auto sink = std::move(sink_);
  sink->deliver(std::move(answer));
}

void Invocation::resolve(Json value) { answer(Result<Json>(std::move(value))); }

void Invocation::reject(std::string error) { answer(make_error(std::move(error))); }

void resolve_call(Invocation& call, Result<Json> answer) { call.answer(std::move(answer)); }

}  // namespace nerith::shell
