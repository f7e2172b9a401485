/*
 * Tests the open and save dialog commands against a scripted backend that returns a preset answer
 * and records every request it receives. The fixture puts that backend into the app's DialogState,
 * and the commands find it there. Each reply is turned into the JSON text the page would get, or
 * into "error: " followed by the message, so one string comparison checks both outcomes. The final
 * test builds an app whose main loop never runs, and checks that stop_facilities makes a waiting
 * dialog answer null.
 */
#include "commands/dialog_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "shell/facilities.h"
#include "shell/file_dialog.h"
#include "support/temp_dir.h"

namespace nerith::commands {
namespace {

namespace fs = std::filesystem;
using nerith::testing::read_bytes;
using nerith::testing::TempDir;
using nerith::testing::write_bytes;

// Answers every dialog with the scripted entry and records what it was asked to show.
class ScriptedDialog final : public shell::FileDialogBackend {
 public:
  // Shared by both entry points. Holding nullopt means the user cancelled, and it stays the answer
  // until a test changes it.
  std::optional<shell::DialogPath> answer;
  // Every request, in the order shown, so a test can check how many dialogs opened and which
  // filters and name each one offered.
  std::vector<shell::FileDialogRequest> shown;
  // Tells which entry point ran last, since the request alone does not show whether it was an open
  // or a save.
  bool last_was_save = false;

  std::optional<shell::DialogPath> pick_file(const shell::FileDialogRequest& request) override {
    shown.push_back(request);
    last_was_save = false;
    return answer;
  }
  std::optional<shell::DialogPath> save_file(const shell::FileDialogRequest& request) override {
    shown.push_back(request);
    last_was_save = true;
    return answer;
  }
};

// The DialogState holds the same pointer the fixture keeps, so choose() and cancel() can still
// change the answer after the app is built.
shell::AppBuilder builder_with(std::shared_ptr<ScriptedDialog> dialog) {
  auto builder = shell::app_builder_new();
  shell::manage_state(builder, std::make_shared<shell::DialogState>(shell::DialogState{dialog}));
  return builder;
}

class DialogCommandsTest : public ::testing::Test {
 protected:
  void choose(const fs::path& path) { dialog->answer = shell::DialogPath{path}; }
  void choose_address(std::string uri) { dialog->answer = shell::DialogPath{std::move(uri)}; }
  void cancel() { dialog->answer.reset(); }

  // The whole reply as the page would see it, or the error text.
  std::string open() {
    auto reply = open_file_dialog(app);
    return reply ? reply->dump() : "error: " + reply.error();
  }
  std::string save(const std::string& suggestion, const std::string& content) {
    auto reply = save_markdown_dialog(app, suggestion, content);
    return reply ? reply->dump() : "error: " + reply.error();
  }
  // Counts what is in the temporary folder, to show that a save wrote exactly one file or none at
  // all.
  size_t entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir.path()), {}));
  }

  TempDir dir;
  std::shared_ptr<ScriptedDialog> dialog = std::make_shared<ScriptedDialog>();
  // Declared after dialog, so builder_with receives the scripted backend already made; members are
  // built in declaration order.
  shell::App app{AppContext{}, builder_with(dialog)};
};

Json opened(const fs::path& path, const std::string& content) {
  return Json{{"path", path.native()}, {"content", content}};
}

// The content mixes CRLF with a byte-order mark in the middle, and it must come back byte for byte
// with no line-ending or BOM handling. An open offers no suggested file name.
TEST_F(DialogCommandsTest, OpenShowsOneMarkdownFilterAndRepliesPathThenContent) {
  write_bytes(dir / "notes.md", "# Notes\r\n\xEF\xBB\xBFtext");
  choose(dir / "notes.md");
  EXPECT_EQ(open(), opened(dir / "notes.md", "# Notes\r\n\xEF\xBB\xBFtext").dump());
  ASSERT_EQ(dialog->shown.size(), 1u);
  const auto& request = dialog->shown[0];
  EXPECT_FALSE(dialog->last_was_save);
  EXPECT_EQ(request.app, &app);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "Markdown");
  EXPECT_EQ(request.filters[0].extensions, (std::vector<std::string>{"md", "mdx", "markdown"}));
  EXPECT_FALSE(request.file_name.has_value());
}

TEST_F(DialogCommandsTest, OpenOfEmptyFileRepliesEmptyContent) {
  write_bytes(dir / "empty.md", "");
  choose(dir / "empty.md");
  EXPECT_EQ(open(), opened(dir / "empty.md", "").dump());
}

TEST_F(DialogCommandsTest, CancelledOpenRepliesNull) {
  cancel();
  EXPECT_EQ(open(), "null");
}

// Each failure names its path: a folder picked with a .md name, a missing file, and the lone byte
// E9 followed by nothing, which is not valid UTF-8.
TEST_F(DialogCommandsTest, OpenReportsReadFailuresWithThePath) {
  fs::create_directory(dir / "folder.md");
  choose(dir / "folder.md");
  EXPECT_EQ(open(), "error: not a regular file: " + (dir / "folder.md").native());

  choose(dir / "gone.md");
  EXPECT_EQ(open(), "error: path does not exist: " + (dir / "gone.md").native());

  write_bytes(dir / "latin1.md", "caf\xE9");
  choose(dir / "latin1.md");
  EXPECT_EQ(open(), "error: not valid UTF-8: " + (dir / "latin1.md").native());

  // The system's own texts name no path, so the step and the path come first.
  if (::geteuid() != 0) {
    write_bytes(dir / "hidden.md", "x");
    fs::permissions(dir / "hidden.md", fs::perms::none);
    choose(dir / "hidden.md");
    EXPECT_EQ(open(),
              "error: read " + (dir / "hidden.md").native() + ": Permission denied (os error 13)");
  }
}

// The command goes through the lossy text form of the path, where the byte FF becomes U+FFFD. It
// therefore misses the raw-named file and instead reads a file made under the replacement name.
TEST_F(DialogCommandsTest, OpenReadsThroughTheTextFormOfAnInvalidPath) {
  const fs::path raw = dir / "a\xFF.md";
  const std::string text = (dir / "a\uFFFD.md").native();
  write_bytes(raw, "raw bytes");
  choose(raw);
  EXPECT_EQ(open(), "error: path does not exist: " + text);

  write_bytes(text, "replacement name");
  EXPECT_EQ(open(), opened(text, "replacement name").dump());
}

TEST_F(DialogCommandsTest, OpenOfAnAddressWithoutLocalPathFailsToResolve) {
  choose_address("sftp://host/notes.md");
  EXPECT_EQ(open(),
            "error: resolve picked path: the chosen file has no local path: sftp://host/notes.md");
}

TEST_F(DialogCommandsTest, SaveOffersTheDefaultNameUnderTheMarkdownFilter) {
  cancel();
  EXPECT_EQ(save("  Plan.txt\u3000", "x"), "null");
  ASSERT_EQ(dialog->shown.size(), 1u);
  EXPECT_TRUE(dialog->last_was_save);
  EXPECT_EQ(dialog->shown[0].file_name, "Plan.txt.md");
  ASSERT_EQ(dialog->shown[0].filters.size(), 1u);
  EXPECT_EQ(dialog->shown[0].filters[0].name, "Markdown");
  EXPECT_EQ(entries(), 0u) << "a cancelled save writes nothing";
}

// Each row gives the test-name suffix, the name the dialog answers, and the name that must end up
// on disk.
struct SaveRow {
  const char* name;
  const char* chosen;
  const char* written;
};

class SaveExtensionTest : public DialogCommandsTest,
                          public ::testing::WithParamInterface<SaveRow> {};

// The suggestion plays no part once the dialog answers. LF, CRLF and the é are written unchanged,
// and the reply carries only the final path.
TEST_P(SaveExtensionTest, WritesUnderTheFinalPathAndRepliesIt) {
  choose(dir / GetParam().chosen);
  const std::string content = "# Title\n\u00E9\r\n";
  EXPECT_EQ(save("ignored", content), Json({{"path", (dir / GetParam().written).native()}}).dump());
  EXPECT_EQ(read_bytes(dir / GetParam().written), content);
  EXPECT_EQ(entries(), 1u);
}

// ".md" is added only when the chosen name has no extension. ".notes" counts as having none,
// "notes." keeps its bare dot, and extensions are kept whatever their case.
INSTANTIATE_TEST_SUITE_P(Chosen, SaveExtensionTest,
                         ::testing::Values(SaveRow{"NoExtension", "report", "report.md"},
                                           SaveRow{"LeadingDotOnly", ".notes", ".notes.md"},
                                           SaveRow{"EndsInDot", "notes.", "notes."},
                                           SaveRow{"Text", "plan.txt", "plan.txt"},
                                           SaveRow{"UpperMarkdown", "Notes.MD", "Notes.MD"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The old, longer content must disappear completely. The name without ".md" is never created.
TEST_F(DialogCommandsTest, SaveReplacesAnExistingFileOfTheAppendedName) {
  write_bytes(dir / "report.md", "old content that is longer than the new one");
  choose(dir / "report");
  EXPECT_EQ(save("report", "new"), Json({{"path", (dir / "report.md").native()}}).dump());
  EXPECT_EQ(read_bytes(dir / "report.md"), "new");
  EXPECT_FALSE(fs::exists(dir / "report"));
}

// A missing parent folder reports only the system's text, while an address with no local path
// fails at the "save path" step. Neither case leaves a file behind.
TEST_F(DialogCommandsTest, SaveFailuresNameOnlyTheError) {
  choose(dir / "missing" / "notes.md");
  EXPECT_EQ(save("notes", "x"),
            "error: write saved markdown: No such file or directory (os error 2)");
  choose_address("sftp://host/notes.md");
  EXPECT_EQ(save("notes", "x"),
            "error: save path: the chosen file has no local path: sftp://host/notes.md");
  EXPECT_EQ(entries(), 0u);
}

// The file is written under the raw bytes plus ".md", but the reply gives the lossy text form of
// that path.
TEST_F(DialogCommandsTest, SaveWritesTheChosenBytesAndRepliesTheirTextForm) {
  choose(dir / "a\xFF");
  EXPECT_EQ(save("notes", "body"), Json({{"path", (dir / "a\uFFFD.md").native()}}).dump());
  EXPECT_EQ(read_bytes(dir / "a\xFF.md"), "body");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace nerith::commands

namespace nerith::commands {
namespace {

// The system's chooser is shown from the main loop. When that loop has ended (the window was
// closed while a dialog was open, or before its showing ran), the waiting command answers
// "cancelled" instead of holding its thread, and the process with it, for ever.
TEST(DialogsAtTheEnd, AnswerCancelledOnceTheEventLoopHasEnded) {
  auto builder = shell::app_builder_new();
  shell::register_dialog_facility(builder);
  shell::App app(AppContext{}, std::move(builder));

  // Started on a worker because the command blocks. Waiting 100 ms and getting a timeout shows
  // that it really is waiting.
  auto waiting = std::async(std::launch::async, [&] { return open_file_dialog(app); });
  // Nothing runs the main loop here, so the chooser is never shown: the loop has "ended".
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  // After this the waiting command has to give up within ten seconds; failing that, the assertion
  // below reports it.
  shell::stop_facilities(app);
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the dialog command still waits";
  auto answer = waiting.get();
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->dump(), "null");

  // A dialog asked for later does not wait either.
  auto later = save_markdown_dialog(app, "notes", "text");
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ(later->dump(), "null");
}

}  // namespace
}  // namespace nerith::commands
