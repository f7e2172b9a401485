/*
 * Builds an app wired like the real program, with the watcher and initial-file state and the
 * program's own dispatcher, and offers a blocking call that routes a command as the main window
 * would and waits for its answer. answer_text flattens a result to one string, so a test checks
 * outcome and payload in a single comparison.
 */
#pragma once
// An app with the program's own dispatcher and managed state, and calls answered in-process.

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "commands/initial_file_state.h"
#include "commands/watch_commands.h"
#include "lib/startup.h"
#include "support/test_app.h"

namespace nerith::testing {

inline std::unique_ptr<shell::App> make_app() {
  auto builder = shell::app_builder_new();
  shell::manage_state(builder, std::make_shared<commands::WatcherState>());
  shell::manage_state(builder, std::make_shared<commands::InitialFileState>());
  shell::set_command_dispatcher(builder, dispatch_command);
  return std::make_unique<shell::App>(AppContext{}, std::move(builder));
}

inline Result<Json> call(shell::App& app, const std::string& command, Json args) {
  auto pending = make_call(command, std::move(args));
  shell::route_call(app, std::move(pending.call), shell::CallOrigin{"main", true});
  // A call that never answers becomes an error after ten seconds, so a stuck dispatcher fails the
  // test instead of hanging it.
  if (pending.answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    return make_error("no answer within 10 s");
  return pending.answer.get();
}

inline std::string answer_text(const Result<Json>& r) {
  // A successful null result reads "ok:null", and an error reads "err:" followed by its message.
  return r ? "ok:" + r->dump() : "err:" + r.error();
}

}  // namespace nerith::testing
