// Calls from a page to the shell: which messages are routed, which are refused and why, and that
// every answer and every reply object reaches the web view on the main thread only.

#include "shell/page_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "support/test_app.h"

namespace nerith::shell {
namespace {

// A web view's reply object: records the answer it sent and the threads it was used and ended on.
class RecordingReply : public PageReply {
 public:
  struct Record {
    std::optional<std::string> answer;
    bool sent_on_main = false;
    std::atomic<bool> ended{false};
    bool ended_on_main = false;
  };
  explicit RecordingReply(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  ~RecordingReply() override {
    record_->ended_on_main = on_main_thread();
    record_->ended = true;
  }
  void send(const Result<Json>& answer) override {
    record_->answer = answer ? "ok:" + answer->dump() : "err:" + answer.error();
    record_->sent_on_main = on_main_thread();
  }

 private:
  std::shared_ptr<Record> record_;
};

std::unique_ptr<ReplySink> recording_sink(const std::shared_ptr<RecordingReply::Record>& record) {
  return std::make_unique<MainThreadReplySink>(std::make_shared<RecordingReply>(record));
}

// "echo" answers its arguments at once; "echo_later" from a thread of its own.
std::unique_ptr<App> make_echo_app() {
  AppBuilder builder;
  set_command_dispatcher(builder, [](App&, Invocation& call) {
    if (call.command() == "echo") {
      call.resolve(call.args());
      return true;
    }
    if (call.command() == "echo_later") {
      std::thread([call = std::move(call)]() mutable { call.resolve(call.args()); }).detach();
      return true;
    }
    return false;
  });
  return std::make_unique<App>(AppContext{}, std::move(builder));
}

struct CallRow {
  const char* name;
  std::string page_uri;
  std::optional<std::string> text;  // nullopt: the page sent something other than text
  std::string answer;
};

void PrintTo(const CallRow& row, std::ostream* out) { *out << row.name; }

class PageCalls : public ::testing::TestWithParam<CallRow> {
 protected:
  void SetUp() override { mark_main_thread(); }
};

TEST_P(PageCalls, AreRoutedOrRefusedAndAnsweredOnTheMainThread) {
  const CallRow& row = GetParam();
  auto app = make_echo_app();
  auto record = std::make_shared<RecordingReply::Record>();
  receive_page_call(*app, "main", row.page_uri, row.text ? &*row.text : nullptr,
                    recording_sink(record));
  ASSERT_TRUE(testing::pump_until([&] { return record->ended.load(); }));
  EXPECT_EQ(record->answer, row.answer);
  EXPECT_TRUE(record->sent_on_main);
  EXPECT_TRUE(record->ended_on_main);
}

const std::string kOwnPage = "nerith://localhost/index.html";
const std::string kRefused = "err:call refused: the page is not the application's own";

INSTANTIATE_TEST_SUITE_P(
    Table, PageCalls,
    ::testing::Values(
        CallRow{"AnsweredAtOnce", kOwnPage, R"({"cmd":"echo","args":{"a":1}})", R"(ok:{"a":1})"},
        CallRow{"AnsweredFromAnotherThread", kOwnPage, R"({"cmd":"echo_later","args":[2]})",
                "ok:[2]"},
        CallRow{"UnknownCommand", kOwnPage, R"({"cmd":"nothing"})",
                "err:Command nothing not found"},
        CallRow{"NotText", kOwnPage, std::nullopt, "err:invalid IPC message: expected JSON text"},
        CallRow{"NotJson", kOwnPage, "{", "err:invalid IPC message: not valid JSON"},
        CallRow{"AnotherOrigin", "https://example.com/", R"({"cmd":"echo"})", kRefused},
        CallRow{"NoPageAnyMore", "", R"({"cmd":"echo"})", kRefused},
        CallRow{"AnotherOriginNotText", "https://example.com/", std::nullopt, kRefused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainThreadReplySink, EndedUnansweredOnAWorkerReleasesTheReplyOnTheMainThread) {
  mark_main_thread();
  auto record = std::make_shared<RecordingReply::Record>();
  std::thread([sink = recording_sink(record)]() mutable { sink.reset(); }).join();
  EXPECT_FALSE(record->ended);
  ASSERT_TRUE(testing::pump_until([&] { return record->ended.load(); }));
  EXPECT_TRUE(record->ended_on_main);
  EXPECT_EQ(record->answer, std::nullopt);
}

}  // namespace
}  // namespace nerith::shell
