// The types a document link never starts, on every system: what runs code when opened, including
// what mail clients and browsers refuse as executable and the scripts of common interpreters.
#include <gtest/gtest.h>

#include <string>

#include "commands/open_commands.h"

namespace nerith::commands {
namespace {

class RefusedType : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedType, IsBlockedInAnyLetterCase) {
  const std::string extension = GetParam();
  EXPECT_TRUE(is_blocked_extension("docs/file." + extension));
  std::string upper = extension;
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  EXPECT_TRUE(is_blocked_extension("docs/FILE." + upper));
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedType,
                         ::testing::Values(
                             // A few of the long-standing types.
                             "exe", "msi", "ps1", "lnk", "sh", "desktop", "appimage",
                             // Refused as executable by mail clients and browsers.
                             "py", "pyw", "pyz", "pyc", "pl", "rb", "jnlp", "url", "website",
                             "appref-ms", "application", "msc", "msp", "mst", "msu", "vb", "ws",
                             "wsc", "sct", "chm", "hlp", "xbap", "ps1xml", "psc1", "psd1",
                             "settingcontent-ms", "library-ms", "diagcab", "iso", "img", "vhd",
                             "vhdx",
                             // Scripts of interpreters a desktop may run them with.
                             "php", "tcl", "lua", "mjs", "bash", "zsh", "fish"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

class OpenedType : public ::testing::TestWithParam<const char*> {};

// Documents, pictures and archives a document links to still open.
TEST_P(OpenedType, IsNotBlocked) {
  EXPECT_FALSE(is_blocked_extension(std::string("a.") + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Table, OpenedType,
                         ::testing::Values("pdf", "png", "jpg", "svg", "txt", "md", "csv", "html",
                                           "docx", "xlsx", "odt", "zip", "mp4"));

}  // namespace
}  // namespace nerith::commands
