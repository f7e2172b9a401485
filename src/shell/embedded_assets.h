#pragma once
// The page's files, compressed at build time into the executable (generated source).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nerith::shell {

struct EmbeddedAsset {
  std::string_view path;              // "/index.html", "/assets/..."
  std::span<const std::uint8_t> data;  // one Brotli stream
};

struct PageScriptHashEntry {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

struct EmbeddedAssetTable {
  // Exact-match lookup through the build-time perfect hash; nullptr when absent.
  const EmbeddedAsset* find(std::string_view path) const;
  std::span<const EmbeddedAsset> entries;
  // Slot of each hash bucket for `find`: an index into `entries`, or -1.
  std::span<const std::int32_t> slots;
  std::span<const std::uint32_t> seeds;
  std::span<const std::string_view> script_hashes;  // AssetScriptHashes
  std::span<const PageScriptHashEntry> page_script_hashes;
  const PageScriptHashEntry* find_page_hashes(std::string_view page) const;
};

const EmbeddedAssetTable& embedded_asset_table();

// Decompresses one stored stream; empty result with ok=false on a damaged stream.
bool decompress_asset(const EmbeddedAsset& asset, std::string& out);

}  // namespace nerith::shell
