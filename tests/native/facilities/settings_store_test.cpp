// The settings store against real files in this process's private data folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "facility_fixture.h"
#include "shell/atomic_file.h"

namespace nerith::testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A missing file gives empty text.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the parent folders first, so a test can place the store file before the app has ever
// made the folder.
void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class SettingsStore : public ::testing::Test {
 protected:
  // Removing the folder makes each test start with no store file, as on a first run.
  void SetUp() override { fs::remove_all(store_folder()); }
  void TearDown() override {
    app_.reset();  // waits for saves still running in the background
    fs::remove_all(store_folder());
  }

  // The page's own load: "store.json", no auto-save, no defaults.
  std::uint64_t load(const std::string& name = "store.json") {
    // The answer is the store's numeric id, which every later store command takes as rid. 0 comes
    // back only after the expectation above has already failed.
    auto rid =
        call(*app_, "store|load",
             {{"path", name}, {"options", {{"autoSave", false}, {"defaults", Json::object()}}}});
    EXPECT_TRUE(rid.ok()) << rid.error();
    return rid ? rid->get<std::uint64_t>() : 0;
  }
  std::string run(const std::string& command, Json args) {
    return answer_text(call(*app_, command, std::move(args)));
  }

  // Built in the fixture's constructor, which gtest runs before SetUp, so every test uses its own
  // fresh app.
  std::unique_ptr<shell::App> app_ = make_facility_app();
  const fs::path file_ = store_folder() / "store.json";
};

TEST_F(SettingsStore, MissingFileIsAnEmptyStoreAndSaveCreatesFolderAndFile) {
  // Holds because SetUp removed the folder.
  ASSERT_FALSE(fs::exists(store_folder()));
  const auto rid = load();
  // get answers a pair: the value and whether the key is present. A missing key gives null and
  // false.
  EXPECT_EQ(run("store|get", {{"rid", rid}, {"key", "theme"}}), "ok:[null,false]");
  EXPECT_EQ(run("store|length", {{"rid", rid}}), "ok:0");
  EXPECT_EQ(run("store|set", {{"rid", rid}, {"key", "theme"}, {"value", {{"value", "light"}}}}),
            "ok:null");
  EXPECT_EQ(run("store|set", {{"rid", rid}, {"key", "fontSize"}, {"value", {{"value", 18}}}}),
            "ok:null");
  EXPECT_FALSE(fs::exists(file_)) << "set must not reach the file";

  EXPECT_EQ(run("store|save", {{"rid", rid}}), "ok:null");
  // Compared as parsed JSON, so key order and spacing in the file do not matter.
  EXPECT_EQ(Json::parse(read_text(file_)),
            Json::parse(R"({"theme": {"value": "light"}, "fontSize": {"value": 18}})"));
  // Nothing but the store itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(store_folder()), fs::directory_iterator()), 1);
}

TEST_F(SettingsStore, ValuesSurviveARestart) {
  write_text(file_,
             R"({"theme": {"value": "light"}, "recentFiles": {"value": ["/a.md", "/b.md"]}})");
  const auto rid = load();
  // Loaded values come back whole, nested arrays included, each paired with true.
  EXPECT_EQ(run("store|get", {{"rid", rid}, {"key", "theme"}}), R"(ok:[{"value":"light"},true])");
  EXPECT_EQ(run("store|get", {{"rid", rid}, {"key", "recentFiles"}}),
            R"(ok:[{"value":["/a.md","/b.md"]},true])");
  // A stored null is a present key, unlike an absent one.
  EXPECT_EQ(run("store|set", {{"rid", rid}, {"key", "x"}, {"value", nullptr}}), "ok:null");
  EXPECT_EQ(run("store|get", {{"rid", rid}, {"key", "x"}}), "ok:[null,true]");
}

struct RefusedRow {
  const char* name;
  // Puts what is refused in the store file's place.
  std::function<void(const fs::path& file)> make;
  // The words the notice uses for this kind of file, placed between the path and the moved-aside
  // part.
  const char* reason;
};

void PrintTo(const RefusedRow& row, std::ostream* os) { *os << row.name; }

class RefusedStoreFile : public SettingsStore, public ::testing::WithParamInterface<RefusedRow> {
 protected:
  // What lies at `p`, without following a link: its kind, and its bytes or the link's target.
  static std::string what_lies_at(const fs::path& p) {
    // symlink_status looks at the link itself, so a dangling link, or one that points at a device,
    // is described without being followed.
    const auto type = fs::symlink_status(p).type();
    if (type == fs::file_type::symlink) return "link to " + fs::read_symlink(p).string();
    if (type == fs::file_type::regular) return "file " + read_text(p);
    // Other kinds, such as a fifo or a folder, are described by their numeric file_type, which is
    // enough to compare before and after.
    return "kind " + std::to_string(static_cast<int>(type));
  }
};

// Whatever cannot be taken as the store keeps its bytes under a name beside it, moved there before
// anything could be written in its place, and the store starts empty; saving then writes a new
// file and leaves the one set aside alone.
TEST_P(RefusedStoreFile, IsMovedAsideAndTheStoreStartsEmpty) {
  // mkfifo and create_symlink do not create folders, so the store folder must exist before make
  // runs.
  fs::create_directories(store_folder());
  GetParam().make(file_);
  const std::string before = what_lies_at(file_);

  ::testing::internal::CaptureStderr();
  auto answer = call(*app_, "store|load", {{"path", "store.json"}});
  // The notice also goes to standard error, and capturing it lets the test check that both
  // channels carry the same text.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_TRUE(answer->is_object()) << answer->dump();
  // For a refused file, load answers an object with rid and notice instead of a bare id.
  const auto rid = answer->at("rid").get<std::uint64_t>();
  const std::string notice = answer->at("notice").get<std::string>();

  // Exactly one entry may carry the damaged prefix, and it must hold what lay at the store's name
  // before the load.
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(store_folder()))
    if (entry.path().filename().string().starts_with("store.json.damaged-"))
      aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(what_lies_at(aside[0]), before);
  // The suffix is eight digits, a T, six digits and a Z.
  EXPECT_THAT(aside[0].filename().string(),
              ::testing::MatchesRegex("store\\.json\\.damaged-[0-9]{8}T[0-9]{6}Z"));
  EXPECT_EQ(notice, "settings file " + file_.string() + " " + GetParam().reason +
                        "; moved aside to " + aside[0].string() +
                        ", the settings start from their defaults");
  // Standard error holds exactly the notice followed by one line break.
  EXPECT_EQ(said, notice + "\n");

  EXPECT_EQ(run("store|keys", {{"rid", rid}}), "ok:[]");
  EXPECT_EQ(run("store|set", {{"rid", rid}, {"key", "fontSize"}, {"value", {{"value", 16}}}}),
            "ok:null");
  // Saving writes a new file in the store's place and leaves the set-aside entry holding what it
  // held before.
  EXPECT_EQ(run("store|save", {{"rid", rid}}), "ok:null");
  EXPECT_EQ(Json::parse(read_text(file_)), Json::parse(R"({"fontSize": {"value": 16}})"));
  EXPECT_EQ(what_lies_at(aside[0]), before);
}

// Content that parses but is not an object is refused just like broken JSON. Anything that is not
// a plain file is refused by its kind: a fifo, a folder, a link to a device, or a link to nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedStoreFile,
    ::testing::Values(
        RefusedRow{"NotJson", [](const auto& f) { write_text(f, "not json {"); },
                   "is not valid JSON"},
        RefusedRow{"CutShort", [](const auto& f) { write_text(f, R"({"theme": {"value": "li)"); },
                   "is not valid JSON"},
        RefusedRow{"Array", [](const auto& f) { write_text(f, "[1, 2]"); },
                   "does not hold a JSON object"},
        RefusedRow{"Text", [](const auto& f) { write_text(f, "\"text\""); },
                   "does not hold a JSON object"},
        // Valid, but far beyond any settings: it is not read into memory.
        RefusedRow{"Huge",
                   [](const auto& f) {
                     // 5 << 20 is 5242880 bytes of x, more than the 4194304 bytes of the 4 MiB
                     // limit the reason names.
                     write_text(f, "{\"recentFiles\": \"" + std::string(5 << 20, 'x') + "\"}");
                   },
                   "is larger than 4 MiB"},
        RefusedRow{"Fifo", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
                   "is not a regular file"},
        RefusedRow{"LinkToDevZero", [](const auto& f) { fs::create_symlink("/dev/zero", f); },
                   "is not a regular file"},
        RefusedRow{"LinkToNothing",
                   [](const auto& f) { fs::create_symlink(f.parent_path() / "gone.json", f); },
                   "is not a regular file"},
        RefusedRow{"Folder", [](const auto& f) { fs::create_directories(f / "inside"); },
                   "is not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty file is not treated as damaged. It loads as an empty store, and the folder still holds
// only that file.
TEST_F(SettingsStore, AnEmptyFileIsAnEmptyStoreAndStaysWhereItIs) {
  write_text(file_, "");
  EXPECT_EQ(run("store|length", {{"rid", load()}}), "ok:0");
  EXPECT_EQ(std::distance(fs::directory_iterator(store_folder()), fs::directory_iterator()), 1);
}

// These commands act only on the copy in memory. delete answers whether the key was there, and
// clear empties the store without saving. reload then brings back the file's keys, and reset
// empties the store again because this load gave no defaults.
TEST_F(SettingsStore, TheRestOfItsCommandsWorkOnTheCopyInMemory) {
  write_text(file_, R"({"a": 1, "b": [2]})");
  const auto rid = load();
  const Json r = {{"rid", rid}};
  EXPECT_EQ(run("store|has", {{"rid", rid}, {"key", "a"}}), "ok:true");
  EXPECT_EQ(run("store|has", {{"rid", rid}, {"key", "z"}}), "ok:false");
  EXPECT_EQ(run("store|keys", r), R"(ok:["a","b"])");
  EXPECT_EQ(run("store|values", r), "ok:[1,[2]]");
  EXPECT_EQ(run("store|entries", r), R"(ok:[["a",1],["b",[2]]])");
  EXPECT_EQ(run("store|delete", {{"rid", rid}, {"key", "a"}}), "ok:true");
  EXPECT_EQ(run("store|delete", {{"rid", rid}, {"key", "a"}}), "ok:false");
  EXPECT_EQ(run("store|length", r), "ok:1");
  // get_store finds an already loaded store by path and answers null for a path that was never
  // loaded.
  EXPECT_EQ(run("store|get_store", {{"path", "store.json"}}), "ok:" + std::to_string(rid));
  EXPECT_EQ(run("store|get_store", {{"path", "other.json"}}), "ok:null");
  EXPECT_EQ(run("store|clear", r), "ok:null");
  EXPECT_EQ(run("store|length", r), "ok:0");
  EXPECT_EQ(run("store|reload", r), "ok:null");
  EXPECT_EQ(run("store|keys", r), R"(ok:["a","b"])") << "reload brings back what the file holds";
  EXPECT_EQ(run("store|reset", r), "ok:null");
  EXPECT_EQ(run("store|length", r), "ok:0");
}

TEST_F(SettingsStore, DefaultsFillAMissingFileAndAutoSaveWritesEveryChange) {
  auto rid = call(
      *app_, "store|load",
      {{"path", "auto.json"}, {"options", {{"autoSave", true}, {"defaults", {{"fontSize", 16}}}}}});
  ASSERT_TRUE(rid.ok()) << rid.error();
  const Json r = {{"rid", *rid}};
  EXPECT_EQ(run("store|entries", r), R"(ok:[["fontSize",16]])");
  EXPECT_EQ(run("store|set", {{"rid", *rid}, {"key", "theme"}, {"value", "rose"}}), "ok:null");
  const fs::path file = store_folder() / "auto.json";
  // Auto-save runs in the background, so the test waits until the file parses with both keys. A
  // file that cannot be parsed yet does not count.
  EXPECT_TRUE(pump_until([&] {
    return fs::exists(file) && Json::parse(read_text(file), nullptr, false).size() == 2;
  }));
  // After clear, reset brings back the defaults given at load rather than leaving the store empty.
  EXPECT_EQ(run("store|clear", r), "ok:null");
  EXPECT_EQ(run("store|reset", r), "ok:null");
  EXPECT_EQ(run("store|entries", r), R"(ok:[["fontSize",16]])");
}

TEST_F(SettingsStore, ASecondLoadOfTheSameFileSharesTheFirstCopy) {
  const auto rid = load();
  EXPECT_EQ(run("store|set", {{"rid", rid}, {"key", "k"}, {"value", 1}}), "ok:null");
  // Later loads return the same id, even for a name spelled with "./". The unsaved value is still
  // there, so the first copy in memory was reused.
  EXPECT_EQ(load(), rid);
  EXPECT_EQ(load("./store.json"), rid);
  EXPECT_EQ(run("store|get", {{"rid", rid}, {"key", "k"}}), "ok:[1,true]");
}

TEST_F(SettingsStore, RefusesNamesOutsideTheDataFolderAndUnknownIds) {
  // Names that climb out, absolute names, empty names, and names whose .. reaches above the folder
  // are all refused, each quoted in the error.
  for (const char* name : {"../escape.json", "/tmp/abs.json", "", "a/../../b.json"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run("store|load", {{"path", name}}),
              std::string("err:store path must name a file inside the data folder: ") + name);
  }
  EXPECT_EQ(run("store|get", {{"rid", 999}, {"key", "k"}}), "err:no store with id 999");
  EXPECT_EQ(
      run("store|get", {{"key", "k"}}),
      "err:invalid args `rid` for command `store|get`: command store|get missing required key rid");
  // The climbing name must not have written anything beside the data folder.
  EXPECT_FALSE(fs::exists(store_folder().parent_path() / "escape.json"));
}

// --- replacing the file
// ---------------------------------------------------------------------------

TEST(AtomicReplace, AProcessKilledBeforeTheRenameLeavesTheOldFileWhole) {
  TempDir dir;
  const fs::path file = dir / "store.json";
  const std::string old_text = R"({"theme": {"value": "light"}})";
  write_text(file, old_text);
  const std::string new_text(1 << 20, 'x');

  // fork, so that the kill ends only the child and the test process can inspect the file
  // afterwards.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The new content is written and flushed; the process dies before it replaces the file.
    (void)shell::replace_file_atomically(file, new_text, [] { ::raise(SIGKILL); });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Confirms the child died from SIGKILL and not by reaching _exit.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(read_text(file), old_text);

  // The next save replaces it whole.
  ASSERT_TRUE(shell::replace_file_atomically(file, new_text).ok());
  // A normal call then puts the new content in place whole.
  EXPECT_EQ(read_text(file), new_text);
}

TEST(AtomicReplace, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  const fs::path file = dir / "store.json";
  write_text(file, "old");

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A file size limit makes the write fail part-way, as a full disk would.
    ::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored in the line above, so an over-limit write fails with an error instead of
    // killing the child. 4096 bytes is far below the 1 MiB (1 << 20) being written, so the write
    // fails part-way.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto replaced = shell::replace_file_atomically(file, std::string(1 << 20, 'x'));
    ::_exit(!replaced.ok() && replaced.error().rfind("write: ", 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Exit code 0 means replace reported failure with an error starting with "write: ".
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the write did not fail as expected";
  EXPECT_EQ(read_text(file), "old");
  // A single entry shows that no temporary file was left after the failure.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace nerith::testing
