#pragma once
// The page's files, compressed at build time into the executable (generated source).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nerith::shell {

// FNV-1a (64 bits) of a path's bytes; tools/gen_assets.mjs computes the same.
std::uint64_t path_hash(std::string_view path);

// A minimal perfect hash computed at build time (hash and displace): a key's hash picks a bucket,
// the bucket's seed picks the one slot where the key can stand. The caller compares that slot's
// key with the requested one byte for byte, so a lookup costs one hash and one comparison.
struct PerfectHashIndex {
  std::span<const std::uint32_t> seeds;  // one per bucket
  std::span<const std::uint32_t> slots;  // the entry index stored in each slot
  // The only entry index `key` can have; nullopt for an empty map.
  std::optional<std::size_t> candidate(std::string_view key) const;
};

struct EmbeddedAsset {
  std::string_view path;               // "/index.html", "/assets/..."
  std::span<const std::uint8_t> data;  // one Brotli stream; identical files share one
};

struct PageScriptHashEntry {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

struct EmbeddedAssetTable {
  std::span<const EmbeddedAsset> entries;  // sorted by path
  PerfectHashIndex index;
  std::span<const std::string_view> script_hashes;  // AssetScriptHashes: one per .js entry
  std::span<const PageScriptHashEntry> page_script_hashes;
  PerfectHashIndex page_index;

  // Exact match only (never by prefix or letter case); nullptr when absent.
  const EmbeddedAsset* find(std::string_view path) const;
  // The further hashes of one page (PageScriptHashes); nullptr when the page has no entry.
  const PageScriptHashEntry* find_page_hashes(std::string_view page) const;
};

const EmbeddedAssetTable& embedded_asset_table();

// Decompresses one stored stream into `out`; false (and `out` unspecified) on a damaged stream.
bool decompress_asset(const EmbeddedAsset& asset, std::string& out);

}  // namespace nerith::shell
