// The order in which every platform's event loop brings the application up and down.

#include "shell/window_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nerith::shell {
namespace {

using Steps = std::vector<std::string>;

// Records each host call into the caller's step list; start or `run_loop` fails with the given
// text when it is not empty.
class RecordingHost : public WindowHost {
 public:
  // `steps` is held by reference, so the caller's vector must outlive the host; empty error text
  // means success.
  RecordingHost(Steps& steps, std::string start_error, std::string loop_error)
      : steps_(steps), error_(std::move(start_error)), loop_error_(std::move(loop_error)) {}
  Status start() override {
    steps_.push_back("start");
    if (!error_.empty()) return make_error(error_);
    return {};
  }
  // Records only the label; the "hidden" window never appears in the rows, so windows with create
  // false are never passed here.
  void create_window(App&, const WindowConfig& config) override {
    steps_.push_back("window " + config.label);
  }
  Status run_loop() override {
    steps_.push_back("loop");
    if (!loop_error_.empty()) return make_error(loop_error_);
    return {};
  }

 private:
  Steps& steps_;
  std::string error_;
  std::string loop_error_;
};

// Empty error texts mean no failure at that step. `exit_code`, `steps` and `error_text` are what
// `run_window_host` must return, record and write to stderr.
struct SequenceRow {
  const char* name;
  std::string start_error;
  std::string setup_error;
  std::string loop_error;
  int exit_code;
  Steps steps;
  std::string error_text;
};

void PrintTo(const SequenceRow& row, std::ostream* out) { *out << row.name; }

class HostSequence : public ::testing::TestWithParam<SequenceRow> {};

TEST_P(HostSequence, RunsItsStepsInOrderAndStopsAtTheFirstThatFails) {
  const SequenceRow& row = GetParam();
  Steps steps;
  AppBuilder builder;
  // Registered first, then second; the rows expect "stop second" before "stop first", so
  // facilities stop in reverse order.
  add_facility(builder,
               Facility{"first", nullptr, nullptr, [&](App&) { steps.push_back("stop first"); }});
  add_facility(builder,
               Facility{"second", nullptr, nullptr, [&](App&) { steps.push_back("stop second"); }});
  // Fails with the row's setup error; the rows show a failing setup skips the loop, the facility
  // stops and the exit event.
  set_setup_hook(builder, [&](App&) -> Status {
    steps.push_back("setup");
    if (!row.setup_error.empty()) return make_error(row.setup_error);
    return {};
  });
  AppContext context;
  // Three windows in order, the middle one with create false, so only "window main" and "window
  // side" are expected.
  for (auto [label, create] : {std::pair{"main", true}, {"hidden", false}, {"side", true}}) {
    WindowConfig window;
    window.label = label;
    window.create = create;
    context.config.windows.push_back(window);
  }
  App app(std::move(context), std::move(builder));
  RecordingHost host(steps, row.start_error, row.loop_error);

  ::testing::internal::CaptureStderr();
  // Ready and Exit are written by name; any other event is written as "other", so an unexpected
  // event makes the steps differ.
  int code = run_window_host(app, host, [&](App&, RunEvent event) {
    steps.push_back(event == RunEvent::Ready  ? "ready"
                    : event == RunEvent::Exit ? "exit"
                                              : "other");
  });
  std::string error_text = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(code, row.exit_code);
  EXPECT_EQ(steps, row.steps);
  EXPECT_EQ(error_text, row.error_text);
}

// Each failure exits with 101 and one line on stderr. A start failure stops before any window,
// ready or exit step. A loop error still runs both facility stops and the exit event.
INSTANTIATE_TEST_SUITE_P(
    Table, HostSequence,
    ::testing::Values(SequenceRow{"Success",
                                  "",
                                  "",
                                  "",
                                  0,
                                  {"start", "window main", "window side", "ready", "setup", "loop",
                                   "stop second", "stop first", "exit"},
                                  ""},
                      SequenceRow{"HostCannotStart",
                                  "cannot open a display",
                                  "",
                                  "",
                                  101,
                                  {"start"},
                                  "error while running the application: cannot open a display\n"},
                      SequenceRow{"SetupFails",
                                  "",
                                  "no settings",
                                  "",
                                  101,
                                  {"start", "window main", "window side", "ready", "setup"},
                                  "error while running the setup hook: no settings\n"},
                      // The facilities still stop when the web view fails while the loop runs.
                      SequenceRow{"LoopEndsWithAnError",
                                  "",
                                  "",
                                  "no web view runtime",
                                  101,
                                  {"start", "window main", "window side", "ready", "setup", "loop",
                                   "stop second", "stop first", "exit"},
                                  "error while running the application: no web view runtime\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nerith::shell
