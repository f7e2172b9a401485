/*
 * Looks up embedded assets and per-page script hashes by exact key. path_hash turns the key's
 * bytes into a 64-bit hash, PerfectHashIndex::candidate uses it to choose a bucket seed and then
 * one slot, and find_exact checks that slot's entry byte for byte. Both tables go through this
 * path, each with its own index and key accessor.
 */
#include "shell/embedded_assets.h"

namespace nerith::shell {
namespace {

// The splitmix64 finaliser over the hash with the seed folded in: trying another seed at build
// time costs no second pass over the key.
std::uint64_t mix(std::uint64_t hash, std::uint32_t seed) {
  std::uint64_t z = hash ^ (std::uint64_t{seed} * 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

template <typename Entry, typename KeyOf>
const Entry* find_exact(const PerfectHashIndex& index, std::span<const Entry> entries,
                        std::string_view key, KeyOf key_of) {
  auto at = index.candidate(key);
  // A slot value past the end of the entries yields nullptr instead of indexing outside the span.
  if (!at || *at >= entries.size()) return nullptr;
  const Entry& entry = entries[*at];
  return key_of(entry) == key ? &entry : nullptr;
}

}  // namespace

std::uint64_t path_hash(std::string_view path) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : path) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

std::optional<std::size_t> PerfectHashIndex::candidate(std::string_view key) const {
  if (seeds.empty() || slots.empty()) return std::nullopt;
  const std::uint64_t h = path_hash(key);
  // The upper 32 bits pick the bucket, and its seed then remixes the full hash to pick the slot;
  // with 4 seeds, a hash whose upper half is 10 uses seeds[2].
  const std::uint32_t seed = seeds[(h >> 32) % seeds.size()];
  return slots[mix(h, seed) % slots.size()];
}

const EmbeddedAsset* EmbeddedAssetTable::find(std::string_view path) const {
  return find_exact(index, entries, path, [](const EmbeddedAsset& e) { return e.path; });
}

const PageScriptHashEntry* EmbeddedAssetTable::find_page_hashes(std::string_view page) const {
  return find_exact(page_index, page_script_hashes, page,
                    [](const PageScriptHashEntry& e) { return e.page; });
}

}  // namespace nerith::shell
