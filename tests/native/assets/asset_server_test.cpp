/*
 * Tests serve_page_file, which answers page requests from an embedded asset table through a chain
 * of fallbacks and adds a Content-Security-Policy header to HTML answers, with the table's script
 * hashes appended to script-src. Most cases build an AppContext over the shared fixture table and
 * a configured policy, then compare status, body, MIME type and the policy header. One case builds
 * a table by hand whose only stream cannot be unpacked, to see the error answer. The last case
 * checks the table this build really embeds against the script files found in its dist folder.
 */
#include "shell/asset_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "asset_fixture.h"
#include "context/app_context.h"

namespace nerith::testing {
namespace {

namespace fs = std::filesystem;
using shell::ServedFile;

// Already has a script-src holding 'self', so the served text only gains hash sources after
// 'unsafe-eval'; its style-src shows that other directives pass through unchanged.
const std::string kPolicy =
    "default-src 'self'; script-src 'self' 'unsafe-eval'; style-src 'self' 'unsafe-inline'";

// Only the table's address is stored, so the table must outlive the returned context; the policy
// is taken by value and moved in.
AppContext context_for(const shell::EmbeddedAssetTable& table, std::string policy = kPolicy) {
  AppContext context;
  context.config.content_security_policy = std::move(policy);
  context.assets = &table;
  return context;
}

// The pointer points into served.headers and is valid only while `served` lives; null means there
// is no policy header, which the tests expect for non-HTML and error answers.
const std::string* policy_of(const ServedFile& served) {
  for (const auto& [name, value] : served.headers)
    if (name == "Content-Security-Policy") return &value;
  return nullptr;
}

// The fixture's three scripts as appended sources, in table order.
std::string fixture_script_sources() {
  // Each hash gets one leading space, so three hashes give " h1 h2 h3", which is the exact text
  // expected directly after the last configured script-src source.
  std::string out;
  for (auto h : fixture_table().table().script_hashes) (out += ' ') += h;
  return out;
}

// One request and the fixture file whose bytes must come back; served_file is a key of
// fixture_page_files, without a leading slash.
struct ServeRow {
  const char* name;
  std::string request;
  std::string served_file;  // relative path in the fixture
  std::string mime_type;
};

// Makes gtest print only the row's name, not its byte strings, when a case fails.
void PrintTo(const ServeRow& row, std::ostream* out) { *out << row.name; }

class ServePageFile : public ::testing::TestWithParam<ServeRow> {};

TEST_P(ServePageFile, ServesTheFileTheFallbacksReach) {
  const ServeRow& row = GetParam();
  const ServedFile served =
      shell::serve_page_file(context_for(fixture_table().table()), row.request);
  // Fallbacks are answered with 200 too; a request that matches nothing gets index.html and not a
  // 404.
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, fixture_page_files().at(row.served_file));
  EXPECT_EQ(served.mime_type, row.mime_type);
  // Every HTML response, and only those, carries the policy.
  EXPECT_EQ(policy_of(served) != nullptr, row.served_file.ends_with(".html"));
}

// The rows trace the fallback order: the exact path first, then the path plus ".html", then the
// folder's index.html, with any trailing slash dropped first. "/docs" exists both as docs.html and
// as docs/index.html, and the row expects docs.html, so the ".html" guess wins. A missing leading
// slash is added and "%20" is decoded. Requests that still match nothing get index.html: case
// differences, missing files, "//" and a malformed escape.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, ServePageFile,
    ::testing::Values(
        ServeRow{"Root", "/", "index.html", "text/html"},
        ServeRow{"Empty", "", "index.html", "text/html"},
        ServeRow{"IndexExact", "/index.html", "index.html", "text/html"},
        ServeRow{"IndexWithoutExtension", "/index", "index.html", "text/html"},
        ServeRow{"HtmlBeforeFolderIndex", "/docs", "docs.html", "text/html"},
        ServeRow{"TrailingSlashDroppedFirst", "/docs/", "docs.html", "text/html"},
        ServeRow{"FolderIndex", "/guide", "guide/index.html", "text/html"},
        ServeRow{"FolderIndexWithSlash", "/guide/", "guide/index.html", "text/html"},
        ServeRow{"FolderIndexExact", "/docs/index.html", "docs/index.html", "text/html"},
        ServeRow{"Script", "/assets/a.js", "assets/a.js", "text/javascript"},
        ServeRow{"NoLeadingSlash", "assets/b.js", "assets/b.js", "text/javascript"},
        ServeRow{"StyleSheet", "/assets/style.css", "assets/style.css", "text/css"},
        ServeRow{"PercentEncodedName", "/with%20space.png", "with space.png", "image/png"},
        ServeRow{"EmptyFile", "/empty.txt", "empty.txt", "text/plain"},
        ServeRow{"CaseDiffersGetsIndex", "/INDEX.HTML", "index.html", "text/html"},
        ServeRow{"MissingScriptGetsIndex", "/assets/missing.js", "index.html", "text/html"},
        ServeRow{"ScriptCaseDiffersGetsIndex", "/assets/A.js", "index.html", "text/html"},
        ServeRow{"PrefixGetsIndex", "/assets/a.j", "index.html", "text/html"},
        ServeRow{"DoubleSlashGetsIndex", "//assets/a.js", "index.html", "text/html"},
        ServeRow{"MalformedEscapeGetsIndex", "/assets/%zz.js", "index.html", "text/html"}),
    [](const auto& info) { return std::string(info.param.name); });

// `served` must hold "{h}" exactly once; the test replaces only the first occurrence, and find
// would give npos without one.
struct PolicyRow {
  const char* name;
  std::string configured;
  std::string served;  // "{h}" stands for the appended script sources
};

void PrintTo(const PolicyRow& row, std::ostream* out) { *out << row.name; }

class ServedPolicy : public ::testing::TestWithParam<PolicyRow> {};

TEST_P(ServedPolicy, AppendsTheScriptHashesToScriptSrc) {
  std::string expected = GetParam().served;
  // For AfterConfiguredSources this turns "...'unsafe-eval'{h}; style-src..." into
  // "...'unsafe-eval' 'sha256-…' 'sha256-…' 'sha256-…'; style-src...".
  expected.replace(expected.find("{h}"), 3, fixture_script_sources());
  const ServedFile served =
      shell::serve_page_file(context_for(fixture_table().table(), GetParam().configured), "/");
  ASSERT_NE(policy_of(served), nullptr);
  EXPECT_EQ(*policy_of(served), expected);
}

// When script-src lacks 'self' it is added before the hashes. 'selfish' does not count as 'self'.
// script-src-elem is left alone. A policy with no script-src gains "; script-src 'self'" plus the
// hashes at its end.
INSTANTIATE_TEST_SUITE_P(
    Directives, ServedPolicy,
    ::testing::Values(
        PolicyRow{"AfterConfiguredSources", kPolicy,
                  "default-src 'self'; script-src 'self' 'unsafe-eval'{h}; "
                  "style-src 'self' 'unsafe-inline'"},
        PolicyRow{"SelfAddedFirstWhenMissing", "script-src 'unsafe-eval'; img-src data:",
                  "script-src 'unsafe-eval' 'self'{h}; img-src data:"},
        PolicyRow{"SelfIsAWholeSource", "script-src 'selfish'", "script-src 'selfish' 'self'{h}"},
        PolicyRow{"OtherScriptDirectivesUntouched", "script-src-elem 'none'; script-src 'self'",
                  "script-src-elem 'none'; script-src 'self'{h}"},
        PolicyRow{"DirectiveAddedWhenAbsent", "default-src 'self'",
                  "default-src 'self'; script-src 'self'{h}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The policy stays exactly as configured in two cases: the table holds no .js file, or
// csp_modification_allowed is false even though the table has scripts.
TEST(ServedPolicyUnchanged, WhenThereIsNoScriptOrModificationIsOff) {
  GeneratedTable no_scripts({{"index.html", "<!doctype html>"}, {"a.css", "p{}"}});
  EXPECT_EQ(*policy_of(shell::serve_page_file(context_for(no_scripts.table()), "/")), kPolicy);

  AppContext fixed = context_for(fixture_table().table());
  fixed.config.csp_modification_allowed = false;
  EXPECT_EQ(*policy_of(shell::serve_page_file(fixed, "/")), kPolicy);
}

// One entry for /index.html whose four bytes the decompressor refuses; "/" reaches it, and failing
// to unpack it gives 500 with no policy header, although the path is HTML.
TEST(ServePageFileFailure, ADamagedStreamIsAServerError) {
  const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0xff};
  const shell::EmbeddedAsset entries[] = {{"/index.html", garbage}};
  const std::uint32_t zero[] = {0};
  const shell::EmbeddedAssetTable table{entries, {zero, zero}, {}, {}, {}};
  const ServedFile served = shell::serve_page_file(context_for(table), "/");
  EXPECT_EQ(served.status, 500);
  EXPECT_EQ(policy_of(served), nullptr);
}

// The policy our page receives: the configured text, with one hash source per script file of
// this build appended to script-src and every other directive as configured.
TEST(BuiltPagePolicy, IsTheConfiguredTextWithOneHashPerScriptFile) {
  // The real embedded table and the app's own configuration, so the expected text starts from the
  // policy this build ships with.
  auto context = build_app_context(shell::embedded_asset_table());
  ASSERT_TRUE(context.ok());
  const std::string& configured = context->config.content_security_policy;

  const fs::path dist = built_dist_dir();
  std::vector<fs::path> scripts;
  for (const auto& e : fs::recursive_directory_iterator(dist))
    if (e.path().extension() == ".js") scripts.push_back(e.path());
  // Sorted by path so that the order matches the table's hash order; the appended text is built
  // the same way as fixture_script_sources.
  std::sort(scripts.begin(), scripts.end());
  std::string appended;
  for (const auto& script : scripts) (appended += ' ') += sha256_source(read_bytes(script));
  // Checked after the loop because, with no scripts, expected would equal the configured text and
  // the comparison below would prove nothing.
  ASSERT_FALSE(scripts.empty());

  // The configured policy must contain this script-src followed directly by ";", so the hashes go
  // after 'wasm-unsafe-eval' and before the semicolon.
  const std::string script_src = "script-src 'self' 'unsafe-eval' 'wasm-unsafe-eval'";
  std::string expected = configured;
  ASSERT_NE(expected.find(script_src + ";"), std::string::npos);
  expected.insert(expected.find(script_src) + script_src.size(), appended);

  // "/no/such/page" falls back to index.html, so it carries the same policy; the image request
  // below must carry none.
  for (const char* request : {"/", "/index.html", "/index", "/no/such/page"}) {
    const ServedFile served = shell::serve_page_file(*context, request);
    ASSERT_NE(policy_of(served), nullptr) << request;
    EXPECT_EQ(*policy_of(served), expected) << request;
  }
  EXPECT_EQ(policy_of(shell::serve_page_file(*context, "/nerith-dark.png")), nullptr);
}

}  // namespace
}  // namespace nerith::testing
