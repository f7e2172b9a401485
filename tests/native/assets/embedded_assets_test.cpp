/*
 * Tests the embedded asset table: exact-path lookup, decompression, shared streams for identical
 * files, one hash source per script and an empty hash list per HTML page. The fixture table comes
 * from the build's own generator run over a small folder, and the BuiltTable cases compare the
 * table this build embeds with the files in its dist folder. decompress_asset is also checked on
 * cut, lengthened and random streams.
 */
#include "shell/embedded_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "asset_fixture.h"

namespace nerith::testing {
namespace {

namespace fs = std::filesystem;
using shell::EmbeddedAsset;
using shell::EmbeddedAssetTable;

// A failed unpack is recorded as a non-fatal failure naming the path, and whatever landed in
// `bytes` is still returned, so the comparison that follows fails as well.
std::string unpacked(const EmbeddedAsset& asset) {
  std::string bytes;
  EXPECT_TRUE(shell::decompress_asset(asset, bytes)) << asset.path;
  return bytes;
}

TEST(GeneratedTable, FindsEveryFileByItsPathAndReturnsItsBytes) {
  const auto& table = fixture_table().table();
  // Equal counts together with a hit for each file mean the table holds no extra entries; table
  // paths are the fixture keys with "/" in front.
  ASSERT_EQ(table.entries.size(), fixture_page_files().size());
  for (const auto& [name, bytes] : fixture_page_files()) {
    const EmbeddedAsset* asset = table.find("/" + name);
    ASSERT_NE(asset, nullptr) << name;
    EXPECT_EQ(asset->path, "/" + name);
    EXPECT_EQ(unpacked(*asset), bytes) << name;
  }
}

struct MissRow {
  const char* name;
  std::string path;
};

void PrintTo(const MissRow& row, std::ostream* out) { *out << row.name; }

class GeneratedTableMiss : public ::testing::TestWithParam<MissRow> {};

// find matches bytes exactly: no case folding, no trimming, no slash or percent decoding and no
// index fallback, since those belong to serve_page_file.
TEST_P(GeneratedTableMiss, FindsNothing) {
  EXPECT_EQ(fixture_table().table().find(GetParam().path), nullptr);
}

// TrailingNul is built with length 12, so the NUL is part of the key and is not cut off as a
// C-string terminator.
INSTANTIATE_TEST_SUITE_P(
    ExactMatchOnly, GeneratedTableMiss,
    ::testing::Values(
        MissRow{"UpperCaseName", "/INDEX.html"}, MissRow{"CapitalisedName", "/Index.html"},
        MissRow{"UpperCaseFile", "/assets/A.js"}, MissRow{"Prefix", "/index.htm"},
        MissRow{"FolderPrefix", "/assets/a"}, MissRow{"TrailingSlash", "/index.html/"},
        MissRow{"TrailingSpace", "/index.html "},
        MissRow{"TrailingNul", std::string("/index.html\0", 12)},
        MissRow{"NoLeadingSlash", "index.html"}, MissRow{"DoubleLeadingSlash", "//index.html"},
        MissRow{"Empty", ""}, MissRow{"Root", "/"}, MissRow{"Folder", "/assets/"},
        MissRow{"PageWithoutExtension", "/docs"}, MissRow{"PercentEncoded", "/with%20space.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// Identical contents point at one compressed stream with the same start and size, while different
// contents have different starts.
TEST(GeneratedTable, IdenticalFilesShareOneStream) {
  const auto& generated = fixture_table();
  const auto& table = generated.table();
  const EmbeddedAsset* a = table.find("/assets/a.js");
  const EmbeddedAsset* copy = table.find("/assets/copy-of-a.js");
  const EmbeddedAsset* b = table.find("/assets/b.js");
  ASSERT_TRUE(a && copy && b);
  EXPECT_EQ(a->data.data(), copy->data.data());
  EXPECT_EQ(a->data.size(), copy->data.size());
  EXPECT_NE(a->data.data(), b->data.data());

  std::set<std::string> contents;
  for (const auto& [name, bytes] : fixture_page_files()) contents.insert(bytes);
  // The stream count and the number of distinct entry starts both equal the number of distinct
  // file contents, so no stream is duplicated and no two different contents share one.
  EXPECT_EQ(generated.stream_count(), contents.size());
  std::set<const std::uint8_t*> starts;
  for (const auto& e : table.entries) starts.insert(e.data.data());
  EXPECT_EQ(starts.size(), contents.size());
}

// Hashes follow entry order and the copy of a.js keeps its own hash although its stream is shared.
TEST(GeneratedTable, HasOneScriptHashPerScriptFileDuplicatesKept) {
  const auto& files = fixture_page_files();
  // Entries are in path order: a.js, b.js, copy-of-a.js.
  const std::vector<std::string> expected = {sha256_source(files.at("assets/a.js")),
                                             sha256_source(files.at("assets/b.js")),
                                             sha256_source(files.at("assets/copy-of-a.js"))};
  const auto& hashes = fixture_table().table().script_hashes;
  EXPECT_EQ(std::vector<std::string>(hashes.begin(), hashes.end()), expected);
  // "'sha256-" is 8 characters, Base64 of a 32-byte digest is 44 characters and the closing quote
  // is 1, so 8 + 44 + 1 = 53.
  for (const auto& h : expected) EXPECT_EQ(h.size(), 53u);
}

// Each of the four HTML pages gets an entry with an empty hash list; find_page_hashes is exact, so
// a script, a case difference, "/index" or an empty path find nothing.
TEST(GeneratedTable, GivesEveryPageAnEmptyListOfPageHashes) {
  const auto& table = fixture_table().table();
  EXPECT_EQ(table.page_script_hashes.size(), 4u);
  for (const char* page : {"/index.html", "/docs.html", "/docs/index.html", "/guide/index.html"}) {
    const auto* entry = table.find_page_hashes(page);
    ASSERT_NE(entry, nullptr) << page;
    EXPECT_EQ(entry->page, page);
    EXPECT_TRUE(entry->hashes.empty());
  }
  for (const char* other : {"/assets/a.js", "/INDEX.html", "/index", ""})
    EXPECT_EQ(table.find_page_hashes(other), nullptr) << other;
}

// An empty folder still gives a usable table: both lookups return null.
TEST(GeneratedTable, EmptyFolderGivesAnEmptyTable) {
  GeneratedTable empty({});
  EXPECT_TRUE(empty.table().entries.empty());
  EXPECT_EQ(empty.table().find("/index.html"), nullptr);
  EXPECT_EQ(empty.table().find_page_hashes("/index.html"), nullptr);
}

// Every file of the page this build embeds, by path.
std::map<std::string, std::string> built_page_files() {
  // Keys are "/" plus the path relative to dist with forward slashes, the same form the table
  // uses; only regular files are kept, so folders add no keys.
  std::map<std::string, std::string> files;
  const fs::path dist = built_dist_dir();
  for (const auto& e : fs::recursive_directory_iterator(dist))
    if (e.is_regular_file())
      files["/" + e.path().lexically_relative(dist).generic_string()] = read_bytes(e.path());
  return files;
}

TEST(BuiltTable, HoldsEveryFileOfThePageAndReturnsItsBytes) {
  const EmbeddedAssetTable& table = shell::embedded_asset_table();
  const auto files = built_page_files();
  ASSERT_EQ(table.entries.size(), files.size());
  for (const auto& [path, bytes] : files) {
    const EmbeddedAsset* asset = table.find(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_EQ(unpacked(*asset), bytes) << path;
  }
  // The files the app relies on by name must be in dist, and lookup there is exact too.
  for (const char* path : {"/index.html", "/nerith-light.png", "/nerith-dark.png"})
    EXPECT_TRUE(files.contains(path)) << path;
  EXPECT_EQ(table.find("/INDEX.HTML"), nullptr);
  EXPECT_EQ(table.find("/index.htm"), nullptr);
}

TEST(BuiltTable, HasTheHashOfEveryScriptFile) {
  std::vector<std::string> expected;
  // std::map iterates in key order, so this expects the table's script hashes in path order.
  for (const auto& [path, bytes] : built_page_files())
    if (path.ends_with(".js")) expected.push_back(sha256_source(bytes));
  const auto& hashes = shell::embedded_asset_table().script_hashes;
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(std::vector<std::string>(hashes.begin(), hashes.end()), expected);

  const auto* index = shell::embedded_asset_table().find_page_hashes("/index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(index->hashes.empty());
}

// A valid stream unpacks; half of it fails, one extra byte after a complete stream fails, so the
// stream must end exactly, and four arbitrary bytes fail.
TEST(DecompressAsset, RefusesATruncatedOrOverlongStream) {
  const EmbeddedAsset* asset = shell::embedded_asset_table().find("/index.html");
  ASSERT_NE(asset, nullptr);
  std::string out;
  ASSERT_TRUE(shell::decompress_asset(*asset, out));

  const EmbeddedAsset truncated{asset->path, asset->data.first(asset->data.size() / 2)};
  EXPECT_FALSE(shell::decompress_asset(truncated, out));

  std::vector<std::uint8_t> longer(asset->data.begin(), asset->data.end());
  longer.push_back(0x42);
  EXPECT_FALSE(shell::decompress_asset({asset->path, longer}, out));

  const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(shell::decompress_asset({asset->path, garbage}, out));
}

}  // namespace
}  // namespace nerith::testing
