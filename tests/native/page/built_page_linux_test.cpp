// The page suites' helpers on Linux (built_page.h).
#include <glib.h>

#include "built_page.h"

namespace nerith::testing {

// Resolves the /proc/self/exe link, so the folder is the one beside the suite binary wherever the
// suite was started from.
std::filesystem::path built_dist_dir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dist";
}

// Hashes the whole view in one update with GLib's checksum; length starts at 32 so the digest call
// knows the buffer holds a full SHA-256 digest.
std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  std::array<std::uint8_t, 32> digest{};
  gsize length = digest.size();
  g_checksum_get_digest(sum, digest.data(), &length);
  g_checksum_free(sum);
  return digest;
}

}  // namespace nerith::testing
