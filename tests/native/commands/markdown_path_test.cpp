/*
 * Checks is_markdown_path against a table of whole texts: the text must end in .md, .mdx or
 * .markdown in any case; a bare ".md" counts, while a trailing blank or a later extension does
 * not.
 */
#include "commands/markdown_path.h"

#include <gtest/gtest.h>

namespace nerith::commands {
namespace {

struct Row {
  const char* name;
  const char* text;
  bool expected;
};

class MarkdownPathTest : public ::testing::TestWithParam<Row> {};

TEST_P(MarkdownPathTest, ClassifiesWholeText) {
  EXPECT_EQ(is_markdown_path(GetParam().text), GetParam().expected) << GetParam().text;
}

// KelvinSign holds U+212A in place of "k" and is still accepted, so the comparison folds case by
// Unicode rules, not only ASCII.
INSTANTIATE_TEST_SUITE_P(
    Names, MarkdownPathTest,
    ::testing::Values(Row{"BareExtension", ".md", true},
                      Row{"UpperMarkdown", "README.MARKDOWN", true}, Row{"MixedMdx", "x.MdX", true},
                      Row{"FolderPath", "/docs/notes.md", true},
                      Row{"DrivePath", "C:\\Docs\\Guide.MD", true},
                      Row{"TrailingBlank", "notes.md ", false},
                      Row{"DoubleExtension", "notes.md.txt", false}, Row{"NoDot", "plainmd", false},
                      Row{"KelvinSign", "notes.mar\u212Adown", true}, Row{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nerith::commands
