// The page as this executable serves it from its own embedded table: every file of the page
// folder the build embedded, byte for byte with its type, the policy with every script's hash on
// HTML, the page itself for every other address of its origin, and nothing from outside.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "built_page.h"
#include "context/app_context.h"
#include "shell/embedded_assets.h"
#include "shell/path_utf8.h"
#include "shell/scheme_request.h"
#include "shell/uri_text.h"
#include "support/temp_dir.h"

namespace nerith::testing {
namespace {

namespace fs = std::filesystem;
using shell::ServedFile;

// Every file of the embedded page folder, by its path under the page scheme.
const std::map<std::string, std::string>& page_files() {
  // Built once on first use and kept for the whole run: walks dist recursively, keeps only regular
  // files and reads each one's bytes.
  static const auto files = [] {
    std::map<std::string, std::string> found;
    const fs::path dist = built_dist_dir();
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
      if (!entry.is_regular_file()) continue;
      std::string key;
      for (const auto& part : entry.path().lexically_relative(dist))
        (key += '/') += shell::path_to_utf8(part);
      found[key] = read_bytes(entry.path());
    }
    return found;
  }();
  return files;
}

const AppContext& app_context() {
  // Built once from the embedded table; a failed build throws, which fails the first test that
  // needs the context.
  static const AppContext context = [] {
    auto built = build_app_context(shell::embedded_asset_table());
    if (!built) throw std::runtime_error(built.error());
    return std::move(built).value();
  }();
  return context;
}

// Base64 with padding: each group of up to three bytes becomes a 24-bit number whose four 6-bit
// slices index the alphabet. For n bytes, slices 0 to n are letters and the rest are '='. A
// 32-byte digest gives ten full groups and one group of two bytes, so 44 characters ending in one
// '='.
std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    std::uint32_t group = std::uint32_t(bytes[i]) << 16;
    if (n > 1) group |= std::uint32_t(bytes[i + 1]) << 8;
    if (n > 2) group |= bytes[i + 2];
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// Wraps the digest as a policy hash source, single quotes included, as it appears in a script-src
// directive.
std::string hash_source(const std::string& bytes) {
  return "'sha256-" + base64(sha256(bytes)) + "'";
}

// Returns the first Content-Security-Policy header, or null when there is none; the pointer is
// valid only as long as served.
const std::string* policy_of(const ServedFile& served) {
  for (const auto& [name, value] : served.headers)
    if (name == "Content-Security-Policy") return &value;
  return nullptr;
}

// The types the page's files are sent with, by extension.
const std::map<std::string, std::string> kTypes = {
    {".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"},
    {".png", "image/png"},  {".woff2", "font/woff2"},   {".woff", "font/woff"},
    {".ttf", "font/ttf"},   {".svg", "image/svg+xml"},  {".json", "application/json"}};

TEST(EmbeddedPage, ServesEveryFileOfThePageFolderWithItsBytesAndType) {
  ASSERT_TRUE(page_files().contains("/index.html"));
  // Equal counts, together with every folder file being served, mean the table holds nothing
  // beyond the folder.
  EXPECT_EQ(shell::embedded_asset_table().entries.size(), page_files().size());
  for (const auto& [path, bytes] : page_files()) {
    const ServedFile served =
        shell::serve_page_file(app_context(), shell::percent_encode_path(path));
    EXPECT_EQ(served.status, 200) << path;
    EXPECT_TRUE(served.body == bytes) << path << ": " << served.body.size() << " bytes served, "
                                      << bytes.size() << " in the folder";
    const auto type = kTypes.find(shell::path_to_utf8(fs::path(path).extension()));
    ASSERT_NE(type, kTypes.end()) << "a file of a type this suite does not know: " << path;
    EXPECT_EQ(served.mime_type, type->second) << path;
    // Only HTML responses carry the policy; scripts, styles, fonts and images go without it.
    EXPECT_EQ(policy_of(served) != nullptr, path.ends_with(".html")) << path;
  }
}

TEST(EmbeddedPage, SendsThePolicyWithEveryScriptsHashOnHtml) {
  std::vector<std::string> sources;
  for (const auto& [path, bytes] : page_files())
    if (path.ends_with(".js")) sources.push_back(hash_source(bytes));
  ASSERT_FALSE(sources.empty());
  const ServedFile page = shell::serve_page_file(app_context(), "/index.html");
  ASSERT_NE(policy_of(page), nullptr);
  const std::string& policy = *policy_of(page);
  // The directive runs from "script-src " to the next semicolon; with no semicolon, find gives
  // npos and substr takes the rest of the policy.
  const auto script_src = policy.find("script-src ");
  ASSERT_NE(script_src, std::string::npos) << policy;
  const std::string directive =
      policy.substr(script_src, policy.find(';', script_src) - script_src);
  for (const auto& source : sources)
    EXPECT_NE(directive.find(" " + source), std::string::npos) << source;
  // Everything else stands as configured.
  EXPECT_EQ(policy.substr(0, script_src),
            app_context().config.content_security_policy.substr(0, script_src));
}

struct AddressRow {
  const char* name;
  std::string path;
};

// Lets gtest name a parameter by its row name in failure messages instead of dumping its bytes.
void PrintTo(const AddressRow& row, std::ostream* out) { *out << row.name; }

class PageAddress : public ::testing::TestWithParam<AddressRow> {};

// Unknown addresses of the origin, and those that try to climb out of it, are the page itself.
TEST_P(PageAddress, ShowsThePageItself) {
  const ServedFile served = shell::serve_page_file(app_context(), GetParam().path);
  EXPECT_EQ(served.status, 200);
  EXPECT_TRUE(served.body == page_files().at("/index.html")) << served.body.substr(0, 200);
  EXPECT_EQ(served.mime_type, "text/html");
  EXPECT_NE(policy_of(served), nullptr);
}

// Every row, including the plain, percent-encoded, backslash and drive-letter climbs, must fall
// back to index.html rather than reach a file outside the table.
INSTANTIATE_TEST_SUITE_P(
    Table, PageAddress,
    ::testing::Values(AddressRow{"Root", "/"}, AddressRow{"WithoutExtension", "/index"},
                      AddressRow{"UnknownPage", "/no/such/page"},
                      AddressRow{"UnknownScript", "/assets/none.js"},
                      AddressRow{"ClimbingOut", "/../../CMakeLists.txt"},
                      AddressRow{"EncodedClimb", "/%2e%2e/%2e%2e/web/index.html"},
                      AddressRow{"AbsolutePath", "/%2Fetc%2Fpasswd"},
                      AddressRow{"DrivePath", "/C:%5CWindows%5Cwin.ini"},
                      AddressRow{"BackslashClimb", "/..%5C..%5CCMakeLists.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmbeddedPage, IsRefusedOnAnyOtherHost) {
  // A foreign host and an empty one both get no answer for the same path that serves the page.
  for (const char* host : {"example.com", ""}) {
    auto answer = shell::answer_scheme_request(app_context(), "nerith", host, "/index.html");
    EXPECT_FALSE(answer) << host;
  }
}

}  // namespace
}  // namespace nerith::testing
