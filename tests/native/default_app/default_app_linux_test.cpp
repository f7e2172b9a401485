/*
 * Tests register_default_app against a file-backed key store through RecordingRegistry, which
 * writes each operation down as one line and can make the line equal to fail_at fail instead. The
 * checks cover the stored keys as JSON, the exact order of operations and closes, the error text
 * for each failing step, that no key stays open and when the notifier runs. AssociationTest then
 * runs notify_association_changed under a private HOME and checks the desktop entry it installs,
 * the default for text/markdown, and that launching the entry starts the given program with the
 * file.
 */
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/default_app_commands.h"
#include "shell/association.h"
#include "shell/system_error.h"
#include "support/programs.h"
#include "support/registration_table.h"
#include "support/scratch_dir.h"

namespace nerith::commands {
namespace {

namespace fs = std::filesystem;
using shell::RegKey;
using testing::extension_keys;
using testing::full_registration;
using testing::ScratchDir;

// Passes every operation to the real key store and writes it down as one line; the operation
// whose line equals `fail_at` fails with `failure` instead of reaching the store.
class RecordingRegistry final : public shell::Registry {
 public:
  // The log is held by reference, so the caller's vector must outlive the registry.
  RecordingRegistry(const fs::path& file, std::vector<std::string>& log)
      : store_(shell::open_key_store(file)), log_(log) {}

  // A path with a space, so the open command must quote it; set to std::nullopt, the path comes
  // from the store's own current_exe_path.
  std::optional<std::string> exe = "/opt/Nerith Lite/nerith";
  // Compared with a whole logged line, including path, value name and value.
  std::string fail_at;
  std::string failure = "Access is denied. (os error 5)";
  // Rises on each successful create and falls on each close; the tests expect zero after a run, so
  // every created key is closed even when a step fails.
  int open_keys = 0;  // created and not yet closed

  // The line is logged before the store is called; an injected failure never reaches the store,
  // and a real key's id is mapped to its full path so that later set and close lines can name it.
  Result<RegKey> reg_create_key(RegKey parent, std::string_view subkey) override {
    const std::string path = join(parent, subkey);
    if (auto injected = record("create " + path)) return *injected;
    auto key = store_->reg_create_key(parent, subkey);
    if (key) {
      paths_[key->id] = path;
      ++open_keys;
    }
    return key;
  }
  // Logged as "set <path> [<name>] = <value>"; an empty name shows as "[]".
  Status reg_set_string(RegKey key, std::string_view name, std::string_view value) override {
    if (auto injected = record("set " + paths_[key.id] + " [" + std::string(name) +
                               "] = " + std::string(value)))
      return *injected;
    return store_->reg_set_string(key, name, value);
  }
  Status reg_set_empty_none(RegKey key, std::string_view name) override {
    if (auto injected = record("none " + paths_[key.id] + " [" + std::string(name) + "]"))
      return *injected;
    return store_->reg_set_empty_none(key, name);
  }
  Status reg_delete_tree(RegKey parent, std::string_view subkey) override {
    if (auto injected = record("delete " + join(parent, subkey))) return *injected;
    return store_->reg_delete_tree(parent, subkey);
  }
  // Logged straight to the log, not through record, so a close is always passed on and cannot be
  // made to fail.
  void reg_close_key(RegKey key) override {
    log_.push_back("close " + paths_[key.id]);
    --open_keys;
    store_->reg_close_key(key);
  }
  Result<std::string> current_exe_path() override {
    if (auto injected = record("exe")) return *injected;
    if (!exe) return store_->current_exe_path();
    return *exe;
  }

 private:
  // The failing line is logged too, so tests can find the failing step in the log and check what
  // follows it.
  std::optional<Error> record(std::string line) {
    const bool fails = line == fail_at;
    log_.push_back(std::move(line));
    if (fails) return make_error(failure);
    return std::nullopt;
  }
  // Keys directly under REG_CURRENT_USER are named by the subkey alone; deeper keys get their
  // parent's recorded path, a backslash and the subkey.
  std::string join(RegKey parent, std::string_view subkey) {
    if (parent == shell::REG_CURRENT_USER) return std::string(subkey);
    return paths_[parent.id] + "\\" + std::string(subkey);
  }

  std::unique_ptr<shell::Registry> store_;
  std::vector<std::string>& log_;
  // Key id to full path; entries stay after a key is closed.
  std::unordered_map<uint64_t, std::string> paths_;
};

// The store file as plain JSON, so that comparisons ignore the order of keys.
nlohmann::json stored_keys(const fs::path& file) {
  // Only the "keys" object is compared; at throws when it is missing.
  return nlohmann::json::parse(testing::read_bytes(file)).at("keys");
}

class DefaultAppTest : public ::testing::Test {
 protected:
  Status run() {
    // The notifier writes into the same log, so its place among the registry operations is checked
    // too.
    return register_default_app(registry, [this](const std::string& exe) {
      log.push_back("notify " + exe);
      notified.push_back(exe);
    });
  }
  ScratchDir dir;
  // Inside "data" so that a test can block the store by making "data" a file.
  fs::path store = dir / "data" / "registry.json";
  std::vector<std::string> log;
  std::vector<std::string> notified;
  // Declared after `store` and `log`, which its initializer uses; members are initialized in
  // declaration order.
  RecordingRegistry registry{store, log};
};

TEST_F(DefaultAppTest, CleanStoreGetsWholeRegistrationWithQuotedCommand) {
  Status reply = run();

  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(stored_keys(store), full_registration("/opt/Nerith Lite/nerith"));
  EXPECT_EQ(notified, std::vector<std::string>{"/opt/Nerith Lite/nerith"});
}

// Order: the executable path first, then the ProgID keys, then each extension with its keys closed
// at the end of its own turn, then the capabilities and RegisteredApplications, the notifier, and
// last the keys still open, closed in reverse order of creation.
TEST_F(DefaultAppTest, StepsRunInOrderAndKeysCloseByGroup) {
  ASSERT_TRUE(run().ok());

  const std::string prog = "Software\\Classes\\Nerith.Markdown";
  const std::string caps = "Software\\Nerith\\Capabilities";
  std::vector<std::string> expected = {
      "exe",
      "create " + prog,
      "set " + prog + " [] = Markdown Document",
      "set " + prog + " [FriendlyTypeName] = Markdown Document",
      "create " + prog + "\\DefaultIcon",
      "set " + prog + "\\DefaultIcon [] = /opt/Nerith Lite/nerith,0",
      "create " + prog + "\\shell\\open\\command",
      "set " + prog + "\\shell\\open\\command [] = \"/opt/Nerith Lite/nerith\" \"%1\""};
  // For each extension OpenWithProgids is created before the extension key itself, and the two
  // close in reverse order within the same turn.
  for (std::string ext : {".md", ".mdx", ".markdown"}) {
    const std::string classes = "Software\\Classes\\" + ext;
    expected.insert(expected.end(),
                    {"create " + classes + "\\OpenWithProgids",
                     "none " + classes + "\\OpenWithProgids [Nerith.Markdown]", "create " + classes,
                     "set " + classes + " [] = Nerith.Markdown",
                     "delete Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" +
                         ext + "\\UserChoice",
                     "close " + classes, "close " + classes + "\\OpenWithProgids"});
  }
  expected.insert(
      expected.end(),
      {"create " + caps, "set " + caps + " [ApplicationName] = Nerith - Markdown Reader",
       "set " + caps + " [ApplicationDescription] = A clean, fast Markdown reader for Windows",
       "create " + caps + "\\FileAssociations",
       "set " + caps + "\\FileAssociations [.md] = Nerith.Markdown",
       "set " + caps + "\\FileAssociations [.mdx] = Nerith.Markdown",
       "set " + caps + "\\FileAssociations [.markdown] = Nerith.Markdown",
       "create Software\\RegisteredApplications",
       "set Software\\RegisteredApplications [Nerith] = " + caps,
       "notify /opt/Nerith Lite/nerith"});
  for (const std::string& key :
       {std::string("Software\\RegisteredApplications"), caps + "\\FileAssociations", caps,
        prog + "\\shell\\open\\command", prog + "\\DefaultIcon", prog})
    expected.push_back("close " + key);
  EXPECT_EQ(log, expected);
}

// A second run writes byte-identical store contents and notifies again.
TEST_F(DefaultAppTest, SecondRunLeavesSameValues) {
  ASSERT_TRUE(run().ok());
  const std::string first = testing::read_bytes(store);

  Status again = run();

  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(testing::read_bytes(store), first);
  EXPECT_EQ(notified.size(), 2u);
}

TEST_F(DefaultAppTest, UnwritableStoreFailsAtProgIdAndTriesNothingElse) {
  // With "data" a file, the store cannot make its folder, so the first create fails with ENOTDIR's
  // text and nothing after it is tried.
  dir.file("data");  // a file where the store's folder should be

  Status reply = run();

  EXPECT_EQ(reply.error(), "create ProgID: " + os_error_text(ENOTDIR));
  EXPECT_EQ(log, (std::vector<std::string>{"exe", "create Software\\Classes\\Nerith.Markdown"}));
  EXPECT_TRUE(notified.empty());
}

TEST_F(DefaultAppTest, FailureForSecondExtensionKeepsFirstExtension) {
  // The .md turn completes before the .mdx turn fails at OpenWithProgids, so .md's keys stay,
  // .mdx's keys exist but are empty, and the capabilities are never written.
  registry.fail_at = "none Software\\Classes\\.mdx\\OpenWithProgids [Nerith.Markdown]";

  Status reply = run();

  EXPECT_EQ(reply.error(), "set OpenWithProgids for .mdx: Access is denied. (os error 5)");
  nlohmann::json expected = extension_keys(nlohmann::json::object(), ".md");
  auto keys = stored_keys(store);
  EXPECT_EQ(keys["Software\\Classes\\.md"], expected["Software\\Classes\\.md"]);
  EXPECT_EQ(keys["Software\\Classes\\.md\\OpenWithProgids"],
            expected["Software\\Classes\\.md\\OpenWithProgids"]);
  EXPECT_EQ(keys["Software\\Classes\\.mdx\\OpenWithProgids"], nlohmann::json::object());
  EXPECT_EQ(keys["Software\\Classes\\.mdx"], nlohmann::json::object());  // only as a parent
  EXPECT_FALSE(keys.contains("Software\\Nerith"));
  EXPECT_TRUE(notified.empty());
  EXPECT_EQ(registry.open_keys, 0);
}

struct FailureRow {
  const char* name;
  // A whole log line; the error expected is `reply`, then ": " and the injected failure text.
  const char* fail_at;
  const char* reply;
};

void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }

class DefaultAppFailureTest : public DefaultAppTest,
                              public ::testing::WithParamInterface<FailureRow> {};

TEST_P(DefaultAppFailureTest, FirstFailingStepIsTheReply) {
  registry.fail_at = GetParam().fail_at;

  Status reply = run();

  EXPECT_EQ(reply.error(), std::string(GetParam().reply) + ": Access is denied. (os error 5)");
  // Nothing after the failing step but closing what was open.
  auto failed = std::find(log.begin(), log.end(), GetParam().fail_at);
  // The failing line is logged before the injected error, so it must appear; everything after it
  // may only close keys.
  ASSERT_NE(failed, log.end());
  for (auto it = failed + 1; it != log.end(); ++it) EXPECT_TRUE(it->starts_with("close ")) << *it;
  EXPECT_TRUE(notified.empty());
  EXPECT_EQ(registry.open_keys, 0);
}

// One failing step from each stage of the run, from reading the executable path to the last value
// written; each error prefix names the step that failed.
INSTANTIATE_TEST_SUITE_P(
    Steps, DefaultAppFailureTest,
    ::testing::Values(
        FailureRow{"ExecutablePath", "exe", "current_exe"},
        FailureRow{"ProgId", "create Software\\Classes\\Nerith.Markdown", "create ProgID"},
        FailureRow{"IconValue",
                   "set Software\\Classes\\Nerith.Markdown\\DefaultIcon [] = /opt/Nerith "
                   "Lite/nerith,0",
                   "set icon"},
        FailureRow{"ExtensionKey", "create Software\\Classes\\.markdown",
                   "create ext key for .markdown"},
        FailureRow{"FileAssociation",
                   "set Software\\Nerith\\Capabilities\\FileAssociations [.mdx] = Nerith.Markdown",
                   "set FileAssociation for .mdx"},
        FailureRow{"RegisteredApplications",
                   "set Software\\RegisteredApplications [Nerith] = Software\\Nerith\\Capabilities",
                   "set RegisteredApplications"}),
    [](const auto& info) { return std::string(info.param.name); });

// Failing to delete a UserChoice key does not fail the run.
TEST_F(DefaultAppTest, UserChoiceThatCannotBeDeletedIsIgnored) {
  // An earlier choice for ".mdx" with content below it; the one for ".md" refuses deletion.
  {
    // A separate store opened in its own scope writes a UserChoice key with a child before the run
    // and is gone again before run() is called.
    auto seed = shell::open_key_store(store);
    auto key = seed->reg_create_key(
        shell::REG_CURRENT_USER,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mdx\\UserChoice\\Hash");
    ASSERT_TRUE(key.ok()) << key.error();
    seed->reg_close_key(*key);
  }
  registry.fail_at =
      "delete Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.md\\UserChoice";

  Status reply = run();

  ASSERT_TRUE(reply.ok()) << reply.error();
  auto keys = stored_keys(store);
  EXPECT_TRUE(
      keys.contains("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mdx"));
  // The .mdx UserChoice was removed with its child, while its parent FileExts\.mdx remains; the
  // refused .md delete left nothing either.
  for (const auto& [name, values] : keys.items())
    EXPECT_EQ(name.find("UserChoice"), std::string::npos) << name;
  EXPECT_EQ(notified.size(), 1u);
}

// The desktop side, against a private HOME: no real user setting is touched.
class AssociationTest : public ::testing::Test {
 protected:
  ScratchDir home;
  // HOME and the XDG data and config folders point into the scratch folder, and the desktop
  // session variables and DISPLAY are unset, so the tools see no running session and write only
  // under the scratch HOME.
  testing::ScopedEnv env{{"HOME", home.text()},
                         {"XDG_DATA_HOME", (home / "data").string()},
                         {"XDG_CONFIG_HOME", (home / "config").string()},
                         {"XDG_CURRENT_DESKTOP", std::nullopt},
                         {"DESKTOP_SESSION", std::nullopt},
                         {"KDE_FULL_SESSION", std::nullopt},
                         {"GNOME_DESKTOP_SESSION_ID", std::nullopt},
                         {"DISPLAY", std::nullopt}};
  // Where the entry is expected under the private data folder.
  fs::path entry = home / "data" / "applications" / "io.tarnhold.nerith.desktop";
};

TEST_F(AssociationTest, InstallsEntryAndMakesItDefaultForMarkdown) {
  // The default is read back with xdg-mime, so the test cannot run without it.
  if (!testing::has_program("xdg-mime")) GTEST_SKIP() << "xdg-mime is missing";

  shell::notify_association_changed("/opt/Nerith Lite/nerith");

  ASSERT_TRUE(fs::exists(entry));
  EXPECT_EQ(testing::run_program({"xdg-mime", "query", "default", "text/markdown"}),
            "io.tarnhold.nerith.desktop");
  // The user's database adds the ending the system's may lack.
  if (testing::has_program("update-mime-database")) {
    EXPECT_NE(testing::read_bytes(home / "data" / "mime" / "globs2").find("text/markdown:*.mdx"),
              std::string::npos);
  }
}

TEST_F(AssociationTest, EntryStartsExactlyTheRegisteredProgramWithTheFile) {
  // A stand-in for the program at a path full of characters that mean something in an Exec
  // line; it writes down the file it was given.
  testing::RecordingProgram program(home, "Odd \"Name\" $HOME `x` back\\slash/nerith");
  const std::string exe = program.path().string();
  const std::string document = home.file("notes.md", "# x").string();

  shell::notify_association_changed(exe);

  // The entry is read and launched through GIO, as a desktop would do it; g_autoptr and g_auto
  // free the objects at scope end.
  g_autoptr(GDesktopAppInfo) info = g_desktop_app_info_new_from_filename(entry.c_str());
  ASSERT_NE(info, nullptr);
  g_auto(GStrv) types = g_desktop_app_info_get_string_list(info, "MimeType", nullptr);
  ASSERT_NE(types, nullptr);
  EXPECT_TRUE(g_strv_contains(types, "text/markdown"));
  g_autoptr(GFile) file = g_file_new_for_path(document.c_str());
  // A one-element list on the stack holding the file; its next and prev pointers are null.
  GList files = {file, nullptr, nullptr};
  g_autoptr(GError) error = nullptr;
  // error->message is read only when the launch fails, and then error is set.
  ASSERT_TRUE(g_app_info_launch(G_APP_INFO(info), &files, nullptr, &error)) << error->message;
  // The program writes down the argument it received, which must be the document path unchanged,
  // as one argument.
  EXPECT_EQ(program.wait_for_argument(), document);
}

}  // namespace
}  // namespace nerith::commands
