#pragma once
// Helpers for the asset suites: a private temp folder, the page table that tools/gen_assets.mjs
// makes from a folder, loaded back into an EmbeddedAssetTable that the real lookup code reads.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/embedded_assets.h"

namespace nerith::testing {

std::filesystem::path source_dir();
// The page this build embeds (build/<preset>/dist, beside the test binary).
std::filesystem::path built_dist_dir();

std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);
// "'sha256-<Base64 of the SHA-256 digest>'", as a policy source.
std::string sha256_source(const std::string& bytes);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A table generated from `files` (relative path -> bytes) by the build's own generator.
class GeneratedTable {
 public:
  explicit GeneratedTable(const std::map<std::string, std::string>& files);
  const shell::EmbeddedAssetTable& table() const { return table_; }
  std::size_t stream_count() const { return stream_count_; }

 private:
  TempDir dir_;
  std::vector<std::uint8_t> blob_;
  std::deque<std::string> texts_;  // storage behind the string_views
  std::vector<shell::EmbeddedAsset> entries_;
  std::vector<std::uint32_t> seeds_, slots_, page_seeds_, page_slots_;
  std::vector<std::string_view> script_hashes_;
  std::vector<std::vector<std::string_view>> page_hash_lists_;
  std::vector<shell::PageScriptHashEntry> pages_;
  std::size_t stream_count_ = 0;
  shell::EmbeddedAssetTable table_;
};

// A small page folder (relative path -> bytes): pages with and without folders, two identical
// scripts, a name with a space, binary and empty files, and enough fonts to fill many buckets.
const std::map<std::string, std::string>& fixture_page_files();
// The table of fixture_page_files(), generated once per test process.
const GeneratedTable& fixture_table();

}  // namespace nerith::testing
