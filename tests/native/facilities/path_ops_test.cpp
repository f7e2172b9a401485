// The path facility's operations as tables, and one call through the facility.
#include "shell/facilities/path_ops.h"

#include <gtest/gtest.h>

#include "facility_fixture.h"

namespace nerith::testing {
namespace {

namespace ops = shell::path_ops;

// "err" marks an operation that must fail.
struct PathRow {
  const char* name;
  const char* path;
  // normalize returns plain text and never fails, so this column never holds the err marker.
  const char* normalize;
  // dirname works on the text as given. It keeps . and .. segments and repeated separators, gives
  // . for a single relative name, and fails only for the root and for empty input.
  const char* dirname;
  // Trailing separators are skipped, so a path ending in notes// gives notes. A last segment of
  // .., or no segment at all, fails.
  const char* basename;
  // The text after the last dot of the basename, without the dot, with case kept. It fails when
  // there is no dot or the only dot leads the name, and it is empty for a name that ends in a dot.
  const char* extname;
  // True exactly for the rows that start with a separator. Empty input is relative.
  bool absolute;
};

void PrintTo(const PathRow& row, std::ostream* os) { *os << row.name; }

// Turns a result into its text or the err marker, so a success and a failure can be compared
// against one column.
std::string text_of(const Result<std::string>& r) { return r ? *r : "err"; }

class PathOperations : public ::testing::TestWithParam<PathRow> {};

TEST_P(PathOperations, GiveTheExpectedParts) {
  const auto& row = GetParam();
  // All five operations run on the same input, so one row shows where they differ. In DotsFolded,
  // normalize folds to /docs/a.md while dirname keeps /docs/./x/...
  EXPECT_EQ(ops::normalize(row.path), row.normalize);
  EXPECT_EQ(text_of(ops::dirname(row.path)), row.dirname);
  EXPECT_EQ(text_of(ops::basename(row.path, std::nullopt)), row.basename);
  EXPECT_EQ(text_of(ops::extname(row.path)), row.extname);
  EXPECT_EQ(ops::is_absolute(row.path), row.absolute);
}

// normalize folds . and .. segments and collapses repeated and trailing separators. A .. above the
// root is dropped, so ClimbPastRoot gives /. A leading .. of a relative path is kept. A path that
// folds away to nothing, or is empty, becomes ".".
INSTANTIATE_TEST_SUITE_P(
    Table, PathOperations,
    ::testing::Values(PathRow{"AbsoluteFile", "/docs/notes/a.md", "/docs/notes/a.md", "/docs/notes",
                              "a.md", "md", true},
                      PathRow{"DotsFolded", "/docs/./x/../a.md", "/docs/a.md", "/docs/./x/..",
                              "a.md", "md", true},
                      PathRow{"TrailingSeparators", "/docs/notes//", "/docs/notes", "/docs",
                              "notes", "err", true},
                      PathRow{"RepeatedSeparators", "/docs//notes///a.tar.gz",
                              "/docs/notes/a.tar.gz", "/docs//notes", "a.tar.gz", "gz", true},
                      PathRow{"Root", "/", "/", "err", "err", "err", true},
                      PathRow{"ClimbPastRoot", "/../..", "/", "/..", "err", "err", true},
                      PathRow{"FileInRoot", "/a", "/a", "/", "a", "err", true},
                      PathRow{"Relative", "a/b/../c", "a/c", "a/b/..", "c", "err", false},
                      PathRow{"RelativeClimb", "../x.md", "../x.md", "..", "x.md", "md", false},
                      PathRow{"SingleName", "README", "README", ".", "README", "err", false},
                      PathRow{"LeadingDotOnly", "/home/u/.bashrc", "/home/u/.bashrc", "/home/u",
                              ".bashrc", "err", true},
                      PathRow{"NameEndingInDot", "/x/name.", "/x/name.", "/x", "name.", "", true},
                      PathRow{"DotDotLast", "/x/..", "/", "/x", "err", "err", true},
                      PathRow{"FoldsToNothing", "a/..", ".", "a", "err", "err", false},
                      PathRow{"Empty", "", ".", "err", "err", "err", false},
                      PathRow{"Unicode", "/Dokumente/Übersicht.MD", "/Dokumente/Übersicht.MD",
                              "/Dokumente", "Übersicht.MD", "MD", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResolveRow {
  const char* name;
  std::vector<std::string> pieces;
  const char* resolved;
  const char* joined;
};

void PrintTo(const ResolveRow& row, std::ostream* os) { *os << row.name; }

class ResolveAndJoin : public ::testing::TestWithParam<ResolveRow> {};

// resolve uses the given working folder only when no piece is absolute. join never uses it.
TEST_P(ResolveAndJoin, FoldThePieces) {
  const auto& row = GetParam();
  EXPECT_EQ(ops::resolve(row.pieces, "/work/cwd"), row.resolved);
  EXPECT_EQ(ops::join(row.pieces), row.joined);
}

// An absolute piece restarts resolve, while join just appends it. Both fold .. segments and skip
// empty pieces. With no pieces, resolve gives the working folder and join gives ".". Spaces and %
// pass through untouched.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveAndJoin,
    ::testing::Values(
        ResolveRow{"FolderAndTarget",
                   {"/docs/notes", "../img/a.png"},
                   "/docs/img/a.png",
                   "/docs/img/a.png"},
        ResolveRow{"AbsoluteTargetStartsAfresh", {"/docs", "/etc/x"}, "/etc/x", "/docs/etc/x"},
        ResolveRow{"RelativeOnly", {"a", "./b"}, "/work/cwd/a/b", "a/b"},
        ResolveRow{"ClimbsOutOfTheFolder", {"/docs", "../../../x"}, "/x", "/x"},
        ResolveRow{"EmptyPiecesSkipped", {"/docs", "", "a"}, "/docs/a", "/docs/a"},
        ResolveRow{"NoPieces", {}, "/work/cwd", "."},
        ResolveRow{"SpacesAndPercent",
                   {"/my docs", "50% b.md"},
                   "/my docs/50% b.md",
                   "/my docs/50% b.md"}),
    [](const auto& info) { return std::string(info.param.name); });

// The ending is removed only when it matches and is not the whole name, so ".md" with ".md" stays
// ".md".
TEST(PathBasename, DropsAGivenEnding) {
  EXPECT_EQ(text_of(ops::basename("/a/notes.md", ".md")), "notes");
  EXPECT_EQ(text_of(ops::basename("/a/notes.md", ".txt")), "notes.md");
  EXPECT_EQ(text_of(ops::basename("/a/.md", ".md")), ".md");
}

// Through the facility, failures come back as error texts that quote the path. Argument types are
// checked against the command. resolve_directory is not a command, and its not-found text carries
// the bare command name.
TEST(PathFacility, AnswersThePagesCalls) {
  auto app = make_facility_app();
  EXPECT_EQ(answer_text(call(*app, "path|resolve", {{"paths", {"/docs/notes", "./a/../b.png"}}})),
            "ok:\"/docs/notes/b.png\"");
  EXPECT_EQ(answer_text(call(*app, "path|dirname", {{"path", "/docs/notes/a.md"}})),
            "ok:\"/docs/notes\"");
  EXPECT_EQ(answer_text(call(*app, "path|dirname", {{"path", "/"}})), "err:path has no parent: /");
  EXPECT_EQ(answer_text(call(*app, "path|basename", {{"path", "/d/a.md"}, {"ext", ".md"}})),
            "ok:\"a\"");
  EXPECT_EQ(answer_text(call(*app, "path|extname", {{"path", "/d/a"}})),
            "err:path has no extension: /d/a");
  EXPECT_EQ(answer_text(call(*app, "path|join", {{"paths", {"a", "b"}}})), "ok:\"a/b\"");
  EXPECT_EQ(answer_text(call(*app, "path|normalize", {{"path", "/a/./b/.."}})), "ok:\"/a\"");
  EXPECT_EQ(answer_text(call(*app, "path|is_absolute", {{"path", "a"}})), "ok:false");
  // A string where a sequence is expected is rejected while the arguments are decoded, with the
  // decoder's own wording.
  EXPECT_EQ(answer_text(call(*app, "path|resolve", {{"paths", "/a"}})),
            "err:invalid args `paths` for command `path|resolve`: invalid type: string \"/a\", "
            "expected a sequence");
  EXPECT_EQ(answer_text(call(*app, "path|resolve_directory", {{"directory", 1}})),
            "err:Command resolve_directory not found");
}

}  // namespace
}  // namespace nerith::testing
