// Windows names are UTF-16 and may hold a surrogate without its other half, which no UTF-8
// text can carry: the page gets U+FFFD in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/path_text.h"

namespace nerith::commands {
namespace {

TEST(LossyPathText, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(path_to_lossy_string(std::filesystem::path(std::wstring(L"C:\\d\\a\xD800"
                                                                    L"b.md"))),
            "C:\\d\\a\uFFFD"
            "b.md");
  EXPECT_EQ(path_to_lossy_string(std::filesystem::path(std::wstring(L"C:\\d\\\xDC00\xD800.md"))),
            "C:\\d\\\uFFFD\uFFFD.md");
  EXPECT_EQ(path_to_lossy_string(std::filesystem::path(std::wstring(L"C:\\d\\\xD83D\xDE00.md"))),
            "C:\\d\\\U0001F600.md");
}

TEST(PathExtension, BackslashSeparatesComponents) {
  EXPECT_EQ(path_extension(std::filesystem::path(L"C:\\my.docs\\notes")), std::nullopt);
  EXPECT_EQ(path_extension(std::filesystem::path(L"C:\\docs\\plan.txt\\")), "txt");
  EXPECT_EQ(path_set_extension(std::filesystem::path(L"C:\\docs\\plan.txt"), "md").native(),
            L"C:\\docs\\plan.md");
}

}  // namespace
}  // namespace nerith::commands
