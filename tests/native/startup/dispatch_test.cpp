/*
 * Drives the program's command dispatcher through make_app and call: argument decoding errors,
 * file reading and writing, existence checks, the queue of files handed over by launches, and how
 * the dispatcher answers throwing facilities and dialogs that block. Each test builds its own app,
 * so no queued file or state crosses tests. The last test swaps in a dialog backend that blocks
 * until released, to show that open dialogs do not starve the worker threads of other commands.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "commands/initial_file_state.h"
#include "commands/watch_commands.h"
#include "lib/startup.h"
#include "shell/file_dialog.h"
#include "shell/path_utf8.h"
#include "startup/dispatch_fixture.h"
#include "support/test_app.h"

namespace nerith {
namespace {

using testing::answer_text;
using testing::call;
using testing::make_app;
using testing::make_call;
using testing::RecordingWindow;
using testing::TempDir;

// Each row holds a case name, the command, its arguments as JSON text and the expected
// answer_text.
struct ArgRow {
  const char* name;
  const char* command;
  const char* args;
  const char* expected;
};

class ArgumentErrors : public ::testing::TestWithParam<ArgRow> {};

TEST_P(ArgumentErrors, AreTheShellsTexts) {
  auto app = make_app();
  const auto& row = GetParam();
  // Arguments are parsed from JSON text, so shapes like arrays and nulls reach the dispatcher as
  // the page would send them.
  EXPECT_EQ(answer_text(call(*app, row.command, Json::parse(row.args))), row.expected);
}

// Arguments that are not an object are reported like {}, as the first missing key; command names
// match with their letter case; translate_selection reports envVarName first of its missing keys,
// and with every key present it is refused outright.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentErrors,
    ::testing::Values(
        ArgRow{"MissingKey", "read_file", "{}",
               "err:invalid args `path` for command `read_file`: command read_file missing "
               "required key path"},
        ArgRow{"ArgsNotObject", "read_file", "[1]",
               "err:invalid args `path` for command `read_file`: command read_file missing "
               "required key path"},
        ArgRow{"NullValue", "read_file", R"({"path": null})",
               "err:invalid args `path` for command `read_file`: invalid type: null, expected a "
               "string"},
        ArgRow{"NumberIsNotAString", "file_exists", R"({"path": 5})",
               "err:invalid args `path` for command `file_exists`: invalid type: integer `5`, "
               "expected a string"},
        ArgRow{"RootsNotAList", "find_path_by_name", R"({"roots": "x", "name": "a"})",
               "err:invalid args `roots` for command `find_path_by_name`: invalid type: string "
               "\"x\", expected a sequence"},
        ArgRow{"RootElementNotAString", "find_path_by_name", R"({"roots": [true], "name": "a"})",
               "err:invalid args `roots` for command `find_path_by_name`: invalid type: boolean "
               "`true`, expected a string"},
        ArgRow{"ContentMissing", "write_file", R"({"path": "/nonexistent/x"})",
               "err:invalid args `content` for command `write_file`: command write_file missing "
               "required key content"},
        ArgRow{"FirstMissingTranslateKey", "translate_selection",
               R"({"text": "a", "context": "b", "endpoint": "d"})",
               "err:invalid args `envVarName` for command `translate_selection`: command "
               "translate_selection missing required key envVarName"},
        ArgRow{"TranslationRefused", "translate_selection",
               R"({"text": "a", "context": "b", "envVarName": "c", "endpoint": "d", "model": "e",
                   "prompt": "f"})",
               "err:Translation is available in Nerith Pro."},
        ArgRow{"WatchPathDecodedFirst", "watch_file", "{}",
               "err:invalid args `path` for command `watch_file`: command watch_file missing "
               "required key path"},
        ArgRow{"OtherLetterCase", "Read_File", R"({"path": "x"})",
               "err:Command Read_File not found"},
        ArgRow{"UnknownName", "open_everything", "{}", "err:Command open_everything not found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentCommands, ReadWriteRoundTripsOnRealFiles) {
  auto app = make_app();
  TempDir dir;
  const std::string file = (dir / "notes.md").string();
  // A leading byte-order mark and CRLF line ends must come back as written.
  const std::string text = "\xEF\xBB\xBF# Title\r\n\nline\0with nul\n";
  EXPECT_EQ(answer_text(call(*app, "write_file", {{"path", file}, {"content", text}})), "ok:null");
  // An extra key that the command does not use is ignored.
  EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", file}, {"unused", 1}})),
            "ok:" + Json(text).dump());

  // An empty file reads as an empty string, not as an error.
  std::ofstream(dir / "empty.md").close();
  EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", (dir / "empty.md").string()}})),
            "ok:\"\"");

  // A name far past the old 260-character limit, in nested folders.
  auto deep = dir.path() / std::string(120, 'a') / std::string(120, 'b');
  std::filesystem::create_directories(deep);
  const std::string long_path = (deep / (std::string(100, 'c') + ".md")).string();
  ASSERT_GT(long_path.size(), 260u);
  EXPECT_EQ(answer_text(call(*app, "write_file", {{"path", long_path}, {"content", "x"}})),
            "ok:null");
  EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", long_path}})), "ok:\"x\"");
}

TEST(DocumentCommands, RefusesTextThatIsNotUtf8AndPathsWithNul) {
  auto app = make_app();
  TempDir dir;
  // Bytes FF and FE start no valid UTF-8 sequence, so the read is refused with the path in the
  // message.
  std::ofstream(dir / "utf16.md", std::ios::binary) << std::string("\xFF\xFE#\0 \0", 6);
  EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", (dir / "utf16.md").string()}})),
            "err:not valid UTF-8: " + (dir / "utf16.md").string());
  // A NUL inside the path is refused with its own message.
  EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", std::string("a\0b", 3)}})),
            "err:path must not contain NUL characters");
  // Only the err: prefix is compared, since the system's failure text varies; the check after it
  // shows that write_file makes no missing parent folder.
  EXPECT_EQ(answer_text(call(*app, "write_file",
                             {{"path", (dir / "missing" / "x.md").string()}, {"content", "x"}}))
                .substr(0, 4),
            "err:");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(DocumentCommands, ExistenceTests) {
  auto app = make_app();
  TempDir dir;
  std::ofstream(dir / "a.md") << "x";
  const std::string folder = dir.path().string(), file = (dir / "a.md").string();
  // file_exists is true only for a regular file and path_exists for a folder too; both answer
  // false, not an error, for an empty path.
  EXPECT_EQ(answer_text(call(*app, "file_exists", {{"path", file}})), "ok:true");
  EXPECT_EQ(answer_text(call(*app, "file_exists", {{"path", folder}})), "ok:false");
  EXPECT_EQ(answer_text(call(*app, "path_exists", {{"path", folder}})), "ok:true");
  EXPECT_EQ(answer_text(call(*app, "file_exists", {{"path", ""}})), "ok:false");
  EXPECT_EQ(answer_text(call(*app, "path_exists", {{"path", ""}})), "ok:false");
}

TEST(DocumentCommands, ABrokenLinkDoesNotExist) {
  auto app = make_app();
  TempDir dir;
  std::error_code ec;
  // The link points at a target that is never made, so path_exists follows it and reports false.
  std::filesystem::create_symlink(dir / "gone", dir / "broken", ec);
  // Windows lets only some accounts make links, and Wine makes none.
  if (ec) GTEST_SKIP() << "no symbolic link here: " << ec.message();
  EXPECT_EQ(answer_text(call(*app, "path_exists", {{"path", (dir / "broken").string()}})),
            "ok:false");
}

// Launches that come before the page asks are all kept, the launch files first, each path made
// absolute against the folder of the launch that named it, and each taken once.
TEST(InitialFile, EveryHandOverIsKeptInOrderAndTakenOnce) {
  auto app = make_app();
  auto window = std::make_shared<RecordingWindow>();
  app->add_window(window);
  TempDir launched, later;
  std::error_code ec;
  const auto here = std::filesystem::current_path(ec);
  auto text = [](const std::filesystem::path& p) {
    return Json(shell::path_to_utf8(p.lexically_normal())).dump();
  };

  // Guide.MD is absolute and keeps its folder; notes.md is relative and comes back resolved
  // against the process's current folder.
  const std::string guide = shell::path_to_utf8(launched / "Guide.MD");
  set_process_args({"nerith", guide, "--flag", "notes.md"});
  ASSERT_TRUE(setup_app(*app));
  const std::string folder = shell::path_to_utf8(later.path());
  // Later launches name their folder: the first keeps one file past its flag, the second drops the
  // .txt and normalizes sub/../, and the third keeps nothing.
  on_second_instance(*app, {"nerith", "--flag", "first.md"}, folder);
  on_second_instance(*app, {"nerith", "plain.txt", "sub/../second.markdown", "./third.md"}, folder);
  on_second_instance(*app, {"nerith", "notes.txt"}, folder);  // nothing qualifies

  // Each call takes one path, in order: the first launch's files, then each later launch's; once
  // the queue is empty it answers null, and a launch after that fills it again.
  EXPECT_EQ(answer_text(call(*app, "get_initial_file", {})), "ok:" + text(launched / "Guide.MD"));
  EXPECT_EQ(answer_text(call(*app, "get_initial_file", {})), "ok:" + text(here / "notes.md"));
  EXPECT_EQ(answer_text(call(*app, "get_initial_file", {})), "ok:" + text(later / "first.md"));
  EXPECT_EQ(answer_text(call(*app, "get_initial_file", {})),
            "ok:" + text(later / "second.markdown"));
  EXPECT_EQ(answer_text(call(*app, "get_initial_file", {})), "ok:" + text(later / "third.md"));
  EXPECT_EQ(answer_text(call(*app, "get_initial_file", {})), "ok:null");
  on_second_instance(*app, {"nerith", "after.md"}, folder);
  EXPECT_EQ(answer_text(call(*app, "get_initial_file", {})), "ok:" + text(later / "after.md"));

  // Each of the six handed-over files also reaches the window as an event, and the window is
  // focused and unminimized once for each; pump_until waits because they may arrive after the
  // calls return.
  ASSERT_TRUE(testing::pump_until([&] { return window->events().size() == 6; }));
  auto events = window->events();
  EXPECT_EQ(events[0],
            std::make_pair(std::string("file-association-open"), text(launched / "Guide.MD")));
  EXPECT_EQ(events[3].second, text(later / "second.markdown"));
  EXPECT_EQ(window->focused, 6);
  EXPECT_EQ(window->unminimized, 6);
}

TEST(Dispatcher, EveryCallIsAnsweredOnceEvenWhenAFacilityThrows) {
  auto builder = shell::app_builder_new();
  // The facility's handler throws on every call; the grant allows only boom|go, from main.
  shell::add_facility(
      builder, shell::Facility{"boom", nullptr,
                               [](shell::App&, const std::string&, shell::Invocation&) -> bool {
                                 throw std::runtime_error("kaput");
                               }});
  AppContext context;
  context.capabilities.allowed_commands["boom|go"] = {shell::CommandGrant{{"main"}, {}, true}};
  shell::App app(std::move(context), std::move(builder));
  // The exception becomes an error answer carrying its message, while a command of the same
  // facility with no grant is refused by the ACL.
  EXPECT_EQ(answer_text(call(app, "boom|go", {})), "err:command failed: kaput");
  EXPECT_EQ(answer_text(call(app, "boom|other", {})), "err:Command boom|other not allowed by ACL");
}

}  // namespace
}  // namespace nerith

namespace nerith {
namespace {

// Dialogs that stay open until the test lets them close, as a user who takes their time.
class HeldDialog final : public shell::FileDialogBackend {
 public:
  // Both kinds of dialog block the calling thread in hold until close_all.
  std::optional<shell::DialogPath> pick_file(const shell::FileDialogRequest&) override {
    return hold();
  }
  std::optional<shell::DialogPath> save_file(const shell::FileDialogRequest&) override {
    return hold();
  }
  // Sets closed_ under the lock and wakes every waiter; it is never reset, so a dialog opened
  // afterwards returns at once.
  void close_all() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  size_t open_count() {
    std::lock_guard lock(mutex_);
    return open_;
  }

 private:
  // Counts the dialog as open before waiting, so open_count shows how many calls are blocked; the
  // predicate guards against spurious wakeups, and each dialog returns nullopt, like a cancelled
  // one.
  std::optional<shell::DialogPath> hold() {
    std::unique_lock lock(mutex_);
    ++open_;
    changed_.wait(lock, [&] { return closed_; });
    return std::nullopt;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t open_ = 0;
  bool closed_ = false;
};

TEST(Dispatcher, OpenDialogsLeaveTheWorkersToTheOtherCommands) {
  auto dialogs = std::make_shared<HeldDialog>();
  auto builder = shell::app_builder_new();
  // With two workers and three blocked dialogs, dialogs that held workers would leave the third
  // dialog and the reads below no thread to run on.
  builder.worker_threads = 2;  // the smallest pool: a two-core machine
  shell::manage_state(builder, std::make_shared<shell::DialogState>(shell::DialogState{dialogs}));
  shell::set_command_dispatcher(builder, dispatch_command);
  shell::App app(AppContext{}, std::move(builder));
  TempDir dir;
  std::ofstream(dir / "a.md") << "text";

  std::vector<std::future<Result<Json>>> waiting;
  // The three dialog calls are routed without waiting, and their answers are kept to check after
  // release.
  for (const char* command : {"open_file_dialog", "save_markdown_dialog", "open_file_dialog"}) {
    auto pending = make_call(command, {{"suggestedName", "x"}, {"content", "y"}});
    shell::route_call(app, std::move(pending.call), shell::CallOrigin{"main", true});
    waiting.push_back(std::move(pending.answer));
  }
  // Should they hold the workers after all, the checks below fail instead of waiting for ever.
  const bool all_open = testing::pump_until([&] { return dialogs->open_count() == 3; });
  EXPECT_TRUE(all_open) << dialogs->open_count() << " of 3 dialogs open";
  // These calls must be answered while all three dialogs still block.
  EXPECT_EQ(answer_text(call(app, "read_file", {{"path", (dir / "a.md").string()}})),
            "ok:\"text\"");
  EXPECT_EQ(answer_text(call(app, "path_exists", {{"path", dir.path().string()}})), "ok:true");

  // Releasing the dialogs lets each return nullopt, which the dialog commands answer as null.
  dialogs->close_all();
  for (auto& answer : waiting) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer_text(answer.get()), "ok:null");
  }
}

}  // namespace
}  // namespace nerith
