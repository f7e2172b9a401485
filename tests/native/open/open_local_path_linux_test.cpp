/*
 * Checks open_local_path on Linux against entries built in a scratch folder. The open goes through
 * a recording launcher instead of starting programs, and each row checks whether the path is
 * opened, reported missing or refused, with the exact reply text. is_blocked_extension is also
 * checked on its own for which extension it picks and how it folds case. The last test registers a
 * MIME type and handler of its own in private XDG folders. It then reruns this binary filtered to
 * RealLaunchChild, which does the real open, and the handler must receive the exact document path.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "commands/open_commands.h"
#include "support/programs.h"
#include "support/scratch_dir.h"

namespace nerith::commands {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// Records what it was asked to open instead of starting programs.
class RecordingLauncher final : public shell::Launcher {
 public:
  // Records each requested path, even when failing. A non-empty `failure` is returned as the
  // error; otherwise the call succeeds.
  Status shell_open_path(const std::string& path) override {
    opened.push_back(path);
    if (!failure.empty()) return make_error(failure);
    return {};
  }
  std::vector<std::string> opened;
  std::string failure;
};

// What create() builds at the row's entry. None builds nothing, so the path does not exist.
enum class Kind { None, File, Folder, Executable, DanglingLink, LinkToExecutable };
enum class Outcome { Opened, Missing, Refused };

// The path handed to open_local_path is prefix + folder + "/" + entry + suffix.
struct Row {
  const char* name;
  Kind kind;
  std::string entry;   // created below the private folder
  std::string prefix;  // written before the private folder's path
  std::string suffix;  // written after "<folder>/<entry>"
  Outcome outcome;
  std::string shown;  // the path the reply names and the launcher gets, relative to the folder
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Executable gets a shebang and only owner read/write plus group execute, so the owner cannot run
// it. Its row still expects a refusal, so a group execute bit alone must be enough.
void create(const ScratchDir& dir, Kind kind, const std::string& entry) {
  switch (kind) {
    case Kind::None:
      break;
    case Kind::File:
      dir.file(entry, "content");
      break;
    case Kind::Folder:
      dir.folder(entry);
      break;
    case Kind::Executable:
      fs::permissions(dir.file(entry, "#!/bin/sh\n"),
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_exec);
      break;
    case Kind::DanglingLink:
      // gone.pdf is never created, so the link exists but its target does not; the row expects
      // Missing.
      fs::create_symlink(dir / "gone.pdf", dir / entry);
      break;
    case Kind::LinkToExecutable:
      // The recursive call first makes the executable "program", then `entry` links to it. The row
      // names the link report.pdf and expects a refusal, so the target decides.
      create(dir, Kind::Executable, "program");
      fs::create_symlink(dir / "program", dir / entry);
      break;
  }
}

class OpenLocalPathTest : public ::testing::TestWithParam<Row> {};

TEST_P(OpenLocalPathTest, OpensOnlyExistingHarmlessPaths) {
  const Row& row = GetParam();
  ScratchDir dir;
  create(dir, row.kind, row.entry);
  RecordingLauncher launcher;
  // The expected path drops trimmed blanks in the prefix and suffix but keeps a suffix that is
  // part of the path, such as "/" or the NUL tail.
  const std::string shown = dir.text() + "/" + row.shown;

  Status reply = open_local_path(row.prefix + dir.text() + "/" + row.entry + row.suffix, launcher);

  // Only Opened returns early. Missing and Refused fall through to the check that the launcher was
  // never called.
  switch (row.outcome) {
    case Outcome::Opened:
      EXPECT_TRUE(reply.ok()) << reply.error();
      EXPECT_EQ(launcher.opened, std::vector<std::string>{shown});
      return;
    case Outcome::Missing:
      EXPECT_EQ(reply.error(), "path does not exist: " + shown);
      break;
    case Outcome::Refused:
      EXPECT_EQ(reply.error(), "Refused to launch an executable from a document link: " + shown +
                                   ". Open it from your file manager if you trust it.");
      break;
  }
  EXPECT_TRUE(launcher.opened.empty());
}

// BlanksTrimmed surrounds the path with space, tab and U+3000, then space and U+00A0. NulInPath
// uses explicit lengths, 4 and 14 bytes, so the NUL survives in both input and reply.
// MissingBlocked expects Missing rather than Refused, so existence is checked before the
// extension.
INSTANTIATE_TEST_SUITE_P(
    Paths, OpenLocalPathTest,
    ::testing::Values(
        Row{"BlanksTrimmed", Kind::File, "report.pdf", " \t\u3000", " \u00A0", Outcome::Opened,
            "report.pdf"},
        Row{"Pdf", Kind::File, "report.pdf", "", "", Outcome::Opened, "report.pdf"},
        Row{"Folder", Kind::Folder, "docs", "", "", Outcome::Opened, "docs"},
        Row{"ShellCharacters", Kind::File, "a & b ^ 100% (copy).png", "", "", Outcome::Opened,
            "a & b ^ 100% (copy).png"},
        Row{"Missing", Kind::None, "report.pdf", " ", "", Outcome::Missing, "report.pdf"},
        Row{"MissingBlocked", Kind::None, "Setup.EXE", "", "", Outcome::Missing, "Setup.EXE"},
        Row{"DanglingLink", Kind::DanglingLink, "link.pdf", "", "", Outcome::Missing, "link.pdf"},
        // The system would stop reading at the NUL and test (and open) report.pdf instead.
        Row{"NulInPath", Kind::File, "report.pdf", "", std::string("\0.sh", 4), Outcome::Missing,
            std::string("report.pdf\0.sh", 14)},
        Row{"UpperCaseExe", Kind::File, "Setup.EXE", "", "", Outcome::Refused, "Setup.EXE"},
        Row{"MixedCasePs1", Kind::File, "run.Ps1", "", "", Outcome::Refused, "run.Ps1"},
        Row{"FolderWithBlockedExtension", Kind::Folder, "x.app", "", "", Outcome::Refused, "x.app"},
        Row{"FolderWithTrailingSlash", Kind::Folder, "x.app", "", "/", Outcome::Refused, "x.app/"},
        Row{"ExecutableWithoutExtension", Kind::Executable, "tool", "", "", Outcome::Refused,
            "tool"},
        Row{"ExecutableNamedLikeDocument", Kind::Executable, "notes.txt", "", "", Outcome::Refused,
            "notes.txt"},
        Row{"LinkToExecutable", Kind::LinkToExecutable, "report.pdf", "", "", Outcome::Refused,
            "report.pdf"},
        Row{"DesktopEntry", Kind::File, "Editor.Desktop", "", "", Outcome::Refused,
            "Editor.Desktop"}),
    [](const auto& info) { return std::string(info.param.name); });

// The launcher's own error text follows a fixed prefix in the reply.
TEST(OpenLocalPath, LaunchFailureCarriesSystemText) {
  ScratchDir dir;
  dir.file("report.pdf");
  RecordingLauncher launcher;
  launcher.failure = "No application is registered as handling this file";

  Status reply = open_local_path(dir.text() + "/report.pdf", launcher);

  EXPECT_EQ(reply.error(),
            "Opening with the default application failed: No application is registered as "
            "handling this file");
}

struct ExtensionRow {
  const char* name;
  const char* path;
  bool blocked;
};

void PrintTo(const ExtensionRow& row, std::ostream* out) { *out << row.name; }

class BlockedExtensionTest : public ::testing::TestWithParam<ExtensionRow> {};

// From the rows: only the final component's last dot counts, and a trailing "." component is
// judged by the name before it, unlike "..". A name that is only a leading dot, or that ends in a
// dot, has no extension, and folders earlier in the path are ignored.
TEST_P(BlockedExtensionTest, ComparesLastExtensionInAsciiLowerCase) {
  EXPECT_EQ(is_blocked_extension(GetParam().path), GetParam().blocked) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Names, BlockedExtensionTest,
    ::testing::Values(ExtensionRow{"Listed", "/tools/setup.msi", true},
                      ExtensionRow{"UpperCase", "/tools/INSTALL.APPIMAGE", true},
                      ExtensionRow{"LastDotCounts", "/a/archive.tar.sh", true},
                      ExtensionRow{"TrailingDotComponent", "/a/x.app/.", true},
                      ExtensionRow{"NotListed", "/a/report.pdf", false},
                      ExtensionRow{"LeadingDotOnly", "/a/.sh", false},
                      ExtensionRow{"EmptyExtension", "/a/run.", false},
                      ExtensionRow{"FolderPartIgnored", "/a/b.exe/readme", false},
                      ExtensionRow{"ParentComponent", "/a/b.exe/..", false},
                      ExtensionRow{"Root", "/", false},
                      // Only A-Z are lower-cased: the Kelvin sign does not become k.
                      ExtensionRow{"NonAsciiNotFolded", "/a/x.\u212Aexe", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The real launch, in a child process whose HOME and XDG folders are private: GLib keeps the
// first values it reads, so they must be set before the process starts.
constexpr const char* kChildPathVariable = "NERITH_TEST_OPEN_PATH";

// Skipped unless the parent test set the variable. It then opens the path with the one-argument
// overload, that is, through the real launch.
TEST(RealLaunchChild, OpensWithDefaultProgram) {
  const char* path = std::getenv(kChildPathVariable);
  if (!path) GTEST_SKIP() << "run by RealLaunch.StartsRegisteredHandlerWithExactPath";
  Status reply = open_local_path(path);
  EXPECT_TRUE(reply.ok()) << reply.error();
}

TEST(RealLaunch, StartsRegisteredHandlerWithExactPath) {
  if (!testing::has_program("update-mime-database"))
    GTEST_SKIP() << "update-mime-database is missing";
  ScratchDir dir;
  // Becomes XDG_DATA_HOME, holding the desktop entry and the MIME package for the type.
  const fs::path data = dir.folder("data");
  // The handler of a type of our own.
  testing::RecordingProgram handler(dir, "handler");
  // %f in Exec hands the handler the local file path.
  dir.file("data/applications/nerith-test-handler.desktop",
           "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + handler.path().string() +
               " %f\nMimeType=application/x-nerith-test;\n");
  dir.file("data/mime/packages/nerith-test.xml",
           "<?xml version=\"1.0\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-nerith-test\"><glob pattern=\"*.nerithtest\"/>"
           "</mime-type>\n</mime-info>\n");
  dir.file("config/mimeapps.list",
           "[Default Applications]\napplication/x-nerith-test=nerith-test-handler.desktop\n");
  // update-mime-database compiles data/mime/packages into the database files that lookups read, so
  // the *.nerithtest glob is known.
  ASSERT_TRUE(testing::run_program({"update-mime-database", (data / "mime").string()}));
  // The name holds characters a shell would treat specially, and the handler must still get it
  // unchanged.
  const std::string document = dir.file("odd & name ^ 50% (1).nerithtest", "x").string();

  // Each g_environ_setenv returns the array to keep using. XDG_DATA_DIRS keeps the system data
  // folders reachable, and XDG_CURRENT_DESKTOP is removed so the result does not depend on the
  // desktop the tests run under.
  char** env = g_get_environ();
  env = g_environ_setenv(env, "HOME", dir.text().c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_DATA_HOME", data.c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_CONFIG_HOME", (dir / "config").c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_DATA_DIRS", "/usr/local/share:/usr/share", TRUE);
  env = g_environ_setenv(env, kChildPathVariable, document.c_str(), TRUE);
  env = g_environ_unsetenv(env, "XDG_CURRENT_DESKTOP");
  // /proc/self/exe gives this binary's path, and the filter runs only the child test.
  const auto child = testing::run_program(
      {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=RealLaunchChild.*"}, env);
  g_strfreev(env);
  ASSERT_TRUE(child) << "the child's launch failed";

  // The handler runs on its own; the reply did not wait for it.
  EXPECT_EQ(handler.wait_for_argument(), document);
}

}  // namespace
}  // namespace nerith::commands
