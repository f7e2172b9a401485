/*
 * Tests `find_path_by_name` against small trees built in a scratch folder, checking which path it
 * returns first, or that it returns none. Each `Row` lists files, folders and directory links to
 * create, roots relative to the scratch folder, the search text and the expected hit. The test
 * turns roots into absolute text before the call, and `expected_text` rebuilds the expected answer
 * the same way, so root spelling and separators match what the function returns. The rows cover
 * trimming and refused names, case rules, search order, a six-level depth limit, a four-root limit
 * and link following. A second table fills root A with non-matching files to test a visit budget.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/find_commands.h"
#include "shell/path_utf8.h"
#include "support/scratch_dir.h"

namespace nerith::commands {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// A tree built in a private folder; roots and the expected hit are relative to that folder.
struct Row {
  const char* name;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, std::string>> links;  // link -> target
  // Each root is joined to the scratch folder's text with a slash before the call, so "./A/"
  // reaches the function as written.
  std::vector<std::string> roots;
  std::string search;
  // nullopt when no match is expected; otherwise a path relative to the scratch folder that begins
  // with one of the roots.
  std::optional<std::string> expected;
  bool byte_names = false;  // names that are bytes, not text
};

// gtest prints a parameter through this overload, so failures and listings show the row's name
// rather than its bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class FindByNameTest : public ::testing::TestWithParam<Row> {};

// The page gets back the root as it sent it, joined to what lies below with the system's
// separator.
std::string expected_text(const ScratchDir& dir, const Row& row) {
  std::string root;
  for (const auto& candidate : row.roots)
    if (row.expected->starts_with(candidate) && candidate.size() > root.size()) root = candidate;
  // The root is converted as one piece, keeping its own dots and slashes, just as the test sent it
  // to the function.
  fs::path path = shell::path_from_utf8(dir.text() + "/" + root);
  // The rest is split on '/' and each piece appended with /=, which puts in the system's
  // separator; an empty piece (slash at 0) is skipped. Example: root "A" and "A/x/Notes.MD" leave
  // "/x/Notes.MD"; slash 0 is skipped, then "x" and "Notes.MD" are appended.
  std::string_view rest = std::string_view(*row.expected).substr(root.size());
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    if (slash != 0) path /= shell::path_from_utf8(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return shell::path_to_utf8(path);
}

TEST_P(FindByNameTest, FindsFirstEntryInSearchOrder) {
  const Row& row = GetParam();
  ScratchDir dir;
  // Checked before anything is created, so on systems whose path characters are not char the row
  // does nothing.
  if (row.byte_names && !std::is_same_v<fs::path::value_type, char>)
    GTEST_SKIP() << "names here are UTF-16: they cannot hold bytes that are not UTF-8";
  for (const auto& file : row.files) dir.file(file);
  for (const auto& folder : row.folders) dir.folder(folder);
  for (const auto& [link, target] : row.links) {
    std::error_code ec;
    // The target is stored as written, so "../Elsewhere" resolves from the link's folder A to the
    // scratch folder's Elsewhere.
    fs::create_directory_symlink(target, dir / link, ec);
    // Windows lets only some accounts make links, and Wine makes none.
    if (ec) GTEST_SKIP() << "no symbolic link here: " << ec.message();
  }
  std::vector<std::string> roots;
  // Joined as text rather than as paths, so a root such as "./A/" keeps its dot and trailing
  // slash.
  for (const auto& root : row.roots) roots.push_back(dir.text() + "/" + root);

  auto found = find_path_by_name(roots, row.search);

  // Stops before dereferencing on an error; a row expecting no match needs an empty optional, not
  // a failure.
  ASSERT_TRUE(found.ok());
  std::optional<std::string> expected;
  if (row.expected) expected = expected_text(dir, row);
  EXPECT_EQ(*found, expected);
}

const std::vector<std::string> kNotes = {"A/notes.md"};

// Row fields run name, files, folders, links, roots, search, expected, byte_names. Order rows rely
// on byte order: "B" (0x42) sorts before "a" (0x61), and "a" before "ab". The case rows show ASCII
// letters compared without case while "ä" and "Ä" differ. The lambda names each instance after its
// row.
INSTANTIATE_TEST_SUITE_P(
    Trees, FindByNameTest,
    ::testing::Values(
        Row{"BlanksTrimmed", kNotes, {}, {}, {"A"}, " \t notes.md\u3000\u00A0", "A/notes.md"},
        Row{"SlashInName", {"A/sub/notes.md"}, {}, {}, {"A"}, "sub/notes.md", std::nullopt},
        // A backslash is an ordinary character in names here, yet never part of a bare name.
        Row{"BackslashInName", {"A/..\\notes.md"}, {}, {}, {"A"}, "..\\notes.md", std::nullopt},
        Row{"SlashInsideBlanks", kNotes, {}, {}, {"A"}, " / ", std::nullopt},
        Row{"BlanksOnly", kNotes, {}, {}, {"A"}, " \t\u2003", std::nullopt},
        Row{"Empty", kNotes, {}, {}, {"A"}, "", std::nullopt},
        Row{"Dot", kNotes, {}, {}, {"A"}, ".", std::nullopt},
        Row{"DotDot", kNotes, {}, {}, {"A"}, "..", std::nullopt},
        Row{"DotDotInBlanks", kNotes, {}, {}, {"A"}, "  ..  ", std::nullopt},
        Row{"EarlierRootSearchedWhole",
            {"A/x/Notes.MD", "B/notes.md"},
            {},
            {},
            {"A", "B"},
            "notes.md",
            "A/x/Notes.MD"},
        Row{"FolderBeforeItsSubfolders",
            {"A/a/notes.md", "A/notes.md"},
            {},
            {},
            {"A"},
            "notes.md",
            "A/notes.md"},
        Row{"UpperCaseSortsFirst",
            {"A/a/notes.md", "A/B/notes.md"},
            {},
            {},
            {"A"},
            "notes.md",
            "A/B/notes.md"},
        Row{"EarlierSubfolderSearchedWhole",
            {"A/b/notes.md", "A/a/x/y/notes.md"},
            {},
            {},
            {"A"},
            "notes.md",
            "A/a/x/y/notes.md"},
        Row{"PrefixSortsFirst",
            {"A/ab/notes.md", "A/a/notes.md"},
            {},
            {},
            {"A"},
            "notes.md",
            "A/a/notes.md"},
        Row{"NonAsciiMustBeIdentical", {"A/ärger.md"}, {}, {}, {"A"}, "Ärger.md", std::nullopt},
        Row{"NonAsciiIdentical", {"A/ärger.md"}, {}, {}, {"A"}, "ärger.md", "A/ärger.md"},
        Row{"AsciiCaseBesideNonAscii", {"A/ärger.md"}, {}, {}, {"A"}, "äRGER.MD", "A/ärger.md"},
        Row{"SixLevelsDownExamined",
            {"A/1/2/3/4/5/6/deep.md"},
            {},
            {},
            {"A"},
            "deep.md",
            "A/1/2/3/4/5/6/deep.md"},
        Row{"SevenLevelsDownNever",
            {"A/1/2/3/4/5/6/7/deep.md"},
            {},
            {},
            {"A"},
            "deep.md",
            std::nullopt},
        Row{"MissingRootsStillCount",
            {"D/notes.md"},
            {},
            {},
            {"m1", "m2", "m3", "D"},
            "notes.md",
            "D/notes.md"},
        Row{"FifthRootNeverSearched",
            {"E/notes.md"},
            {"D"},
            {},
            {"m1", "m2", "m3", "D", "E"},
            "notes.md",
            std::nullopt},
        Row{"FileRootSkipped", {"F", "B/notes.md"}, {}, {}, {"F", "B"}, "notes.md", "B/notes.md"},
        Row{"FolderMatches", {}, {"A/Notes.md"}, {}, {"A"}, "notes.md", "A/Notes.md"},
        Row{"HiddenEntriesSearched",
            {"A/.cache/notes.md"},
            {},
            {},
            {"A"},
            "notes.md",
            "A/.cache/notes.md"},
        Row{"RootTextKeptAsSent", kNotes, {}, {}, {"./A/"}, "notes.md", "./A/notes.md"},
        // A folder name that is not UTF-8 on the way reaches the page with U+FFFD in its place.
        Row{"BytesOnTheWayReplaced",
            {"A/\xff\xfe/notes.md"},
            {},
            {},
            {"A"},
            "notes.md",
            "A/\uFFFD\uFFFD/notes.md",
            true},
        Row{"LinkedFolderFollowed",
            {"Elsewhere/notes.md"},
            {"A"},
            {{"A/link", "../Elsewhere"}},
            {"A"},
            "notes.md",
            "A/link/notes.md"}),
    [](const auto& info) { return std::string(info.param.name); });

// Many plain files in one folder, named so that they sort before "~" and match nothing.
void fill(const ScratchDir& dir, const std::string& folder, int count) {
  // `fill` makes the folder itself even when count is 0.
  dir.folder(folder);
  for (int i = 0; i < count; ++i) {
    char name[32];
    // Five zero-padded digits keep the names in numeric order, e.g. i = 42 gives "/f00042"; the
    // leading slash joins it to the folder.
    std::snprintf(name, sizeof name, "/f%05d", i);
    dir.file(folder + name);
  }
}

// A first root "A" filled with entries that match nothing, then the searched entry in a place
// that is reached only if the budget allows another folder to be listed.
struct BudgetRow {
  const char* name;
  // Number of non-matching files put in A before the target is made.
  int filler;
  std::string target;
  std::vector<std::string> roots;
  // Whether any match is expected; the path itself is left to the first table.
  bool found;
};

void PrintTo(const BudgetRow& row, std::ostream* out) { *out << row.name; }

class VisitBudgetTest : public ::testing::TestWithParam<BudgetRow> {};

TEST_P(VisitBudgetTest, NextFolderListedOnlyWithinBudget) {
  const BudgetRow& row = GetParam();
  ScratchDir dir;
  // The filler goes in before the target, so with a target under A the folder "~sub" is one entry
  // more than the filler.
  fill(dir, "A", row.filler);
  dir.file(row.target);
  std::vector<std::string> roots;
  for (const auto& root : row.roots) roots.push_back(dir.text() + "/" + root);

  auto found = find_path_by_name(roots, "notes.md");

  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->has_value(), row.found);
}

// Per the rows, 5000 entries in A still let B or "~sub" be listed and 5001 do not; "~sub" adds one
// to A's count, hence 4999 and 5000.
INSTANTIATE_TEST_SUITE_P(
    Limits, VisitBudgetTest,
    ::testing::Values(BudgetRow{"LaterRootAtBudget", 5000, "B/notes.md", {"A", "B"}, true},
                      BudgetRow{"LaterRootPastBudget", 5001, "B/notes.md", {"A", "B"}, false},
                      // "~sub" is one more entry of A, sorted last.
                      BudgetRow{"SubfolderAtBudget", 4999, "A/~sub/notes.md", {"A"}, true},
                      BudgetRow{"SubfolderPastBudget", 5000, "A/~sub/notes.md", {"A"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A holds 6000 filler files plus "zz.md", which sorts after every "f" name, so the match lies in a
// listing that alone passes the budget. It is still found. "ZZ.md" also shows ASCII case is
// ignored.
TEST(VisitBudget, FolderPassingBudgetIsComparedToItsEnd) {
  ScratchDir dir;
  fill(dir, "A", 6000);
  dir.file("A/zz.md");

  auto found = find_path_by_name({dir.text() + "/A"}, "ZZ.md");

  ASSERT_TRUE(found.ok());
  // The expected path is built with / on a path so its separator is the system's, as in
  // `expected_text`.
  EXPECT_EQ(*found, std::optional<std::string>(
                        shell::path_to_utf8(shell::path_from_utf8(dir.text() + "/A") / "zz.md")));
}

}  // namespace
}  // namespace nerith::commands
