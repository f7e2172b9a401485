/*
 * Table tests for the path text helpers: default_save_name for names the page suggests,
 * path_extension and path_set_extension on UTF-8 paths, and path_to_lossy_string on byte strings
 * that may not be valid UTF-8. Paths are built with shell::path_from_utf8 and read back with
 * path_to_utf8, so the rows read the same on every platform.
 */
#include "commands/path_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/path_utf8.h"

namespace nerith::commands {
namespace {

// Shared test-name generator; each row type has a `name` field.
template <class Row>
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

struct SaveNameRow {
  const char* name;
  const char* suggestion;
  const char* offered;
};

class DefaultSaveNameTest : public ::testing::TestWithParam<SaveNameRow> {};

TEST_P(DefaultSaveNameTest, OffersName) {
  EXPECT_EQ(default_save_name(GetParam().suggestion), GetParam().offered);
}

// Unicode blanks are trimmed from both ends (no-break space, ideographic space, line separator,
// next line) but a zero-width space is kept; an all-blank suggestion gives "document.md". A name
// already ending in a Markdown extension in any case is kept, otherwise ".md" is appended, so
// "plan.txt" becomes "plan.txt.md" and "md" becomes "md.md".
INSTANTIATE_TEST_SUITE_P(
    Suggestions, DefaultSaveNameTest,
    ::testing::Values(SaveNameRow{"Empty", "", "document.md"},
                      SaveNameRow{"AsciiBlanks", " \t\r\n ", "document.md"},
                      SaveNameRow{"UnicodeBlanksOnly", "\u00A0\u3000\u2028\u0085", "document.md"},
                      SaveNameRow{"Plain", "notes", "notes.md"},
                      SaveNameRow{"UpperCaseKeptWithBlanks", "  Notes.MD  ", "Notes.MD"},
                      SaveNameRow{"UnicodeBlanksAround", "\u3000Notes.MD\u00A0", "Notes.MD"},
                      SaveNameRow{"MixedCaseMarkdown", "x.Markdown", "x.Markdown"},
                      SaveNameRow{"Mdx", "y.mdx", "y.mdx"},
                      SaveNameRow{"OtherExtension", "plan.txt", "plan.txt.md"},
                      SaveNameRow{"JustMd", "md", "md.md"}, SaveNameRow{"DotMd", ".md", ".md"},
                      SaveNameRow{"KelvinSignLowersToK", "x.mar\u212Adown", "x.mar\u212Adown"},
                      SaveNameRow{"ZeroWidthSpaceIsNotWhiteSpace", "\u200Bnotes", "\u200Bnotes.md"},
                      SaveNameRow{"InnerBlanksKept", " my notes ", "my notes.md"}),
    row_name<SaveNameRow>);

struct ExtensionRow {
  const char* name;
  const char* path;
  std::optional<std::string> extension;
  // extension is std::nullopt when the name has none and "" when it ends in a dot; the rows keep
  // the two apart.
  const char* with_md;  // path_set_extension(path, "md")
};

class ExtensionRuleTest : public ::testing::TestWithParam<ExtensionRow> {};

// Paths come as the page sends them, in UTF-8, and go back to it the same way.
std::filesystem::path from(const char* text) { return shell::path_from_utf8(text); }
std::string text_of(const std::filesystem::path& path) { return shell::path_to_utf8(path); }

TEST_P(ExtensionRuleTest, FindsAndSetsExtension) {
  EXPECT_EQ(path_extension(from(GetParam().path)), GetParam().extension);
  EXPECT_EQ(text_of(path_set_extension(from(GetParam().path), "md")), GetParam().with_md);
}

// The extension is what follows the last dot of the final name, without the dot and with its case.
// A leading dot alone is not one. A trailing separator or "." is skipped to reach the name before
// it, so "/docs/notes.txt/." gives "txt". "..", "." and "/" stay unchanged when an extension is
// set.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExtensionRuleTest,
    ::testing::Values(
        ExtensionRow{"Empty", "", std::nullopt, ""},
        ExtensionRow{"NoDot", "/docs/notes", std::nullopt, "/docs/notes.md"},
        ExtensionRow{"Relative", "notes", std::nullopt, "notes.md"},
        ExtensionRow{"Simple", "/docs/Notes.MD", "MD", "/docs/Notes.md"},
        ExtensionRow{"Text", "/docs/plan.txt", "txt", "/docs/plan.md"},
        ExtensionRow{"SeveralDots", "/d/a.tar.gz", "gz", "/d/a.tar.md"},
        ExtensionRow{"EndsInDot", "/docs/notes.", "", "/docs/notes.md"},
        ExtensionRow{"LeadingDotOnly", "/docs/.notes", std::nullopt, "/docs/.notes.md"},
        ExtensionRow{"LeadingDotAndMore", "/docs/.notes.md", "md", "/docs/.notes.md"},
        ExtensionRow{"DotInFolderOnly", "/my.docs/notes", std::nullopt, "/my.docs/notes.md"},
        ExtensionRow{"TrailingSeparator", "/docs/notes/", std::nullopt, "/docs/notes.md"},
        ExtensionRow{"TrailingCurrentFolder", "/docs/notes.txt/.", "txt", "/docs/notes.md"},
        ExtensionRow{"ParentFolder", "/docs/..", std::nullopt, "/docs/.."},
        ExtensionRow{"CurrentFolder", ".", std::nullopt, "."},
        ExtensionRow{"Root", "/", std::nullopt, "/"}),
    row_name<ExtensionRow>);

// An empty extension removes the dot as well, not only the text after it.
TEST(PathSetExtension, EmptyExtensionRemovesTheOldOne) {
  EXPECT_EQ(text_of(path_set_extension(from("/docs/plan.txt"), "")), "/docs/plan");
}

struct LossyRow {
  const char* name;
  // Raw bytes, which may be ill-formed UTF-8.
  std::string bytes;
  std::string text;
};

class LossyPathTextTest : public ::testing::TestWithParam<LossyRow> {};

TEST_P(LossyPathTextTest, ReplacesOnlyInvalidBytes) {
  // Where paths are UTF-16, ill-formed text is repaired the same way on the way in.
  EXPECT_EQ(path_to_lossy_string(shell::path_from_utf8(GetParam().bytes)), GetParam().text);
}

// Each maximal ill-formed part becomes one U+FFFD. \xED cannot be followed by \xA0, so
// "\xED\xA0\x80" is three parts and gives three replacements. "\xE2\x82" is a valid start cut
// short and gives one. \xC0 never starts a valid sequence, so "\xC0\xAF" gives two.
INSTANTIATE_TEST_SUITE_P(
    Paths, LossyPathTextTest,
    ::testing::Values(
        LossyRow{"Ascii", "/docs/notes.md", "/docs/notes.md"},
        LossyRow{"ValidUnicodeKept", "/d/\u00E9t\u00E9 \U0001F600.md",
                 "/d/\u00E9t\u00E9 \U0001F600.md"},
        LossyRow{"LoneByte",
                 "/d/a\xFF"
                 "b.md",
                 "/d/a\uFFFD"
                 "b.md"},
        // A surrogate's encoding, as a UTF-16 name with an unpaired half arrives here.
        LossyRow{"EncodedSurrogate", "/d/\xED\xA0\x80.md", "/d/\uFFFD\uFFFD\uFFFD.md"},
        // A truncated sequence is one maximal ill-formed part, so one replacement.
        LossyRow{"TruncatedSequence", "/d/\xE2\x82.md", "/d/\uFFFD.md"},
        LossyRow{"Overlong", "/d/\xC0\xAF", "/d/\uFFFD\uFFFD"}),
    row_name<LossyRow>);

}  // namespace
}  // namespace nerith::commands
