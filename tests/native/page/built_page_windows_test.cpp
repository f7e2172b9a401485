// The page suites' helpers on Windows (built_page.h).
#include <windows.h>
// After windows.h, which bcrypt.h needs.
#include <bcrypt.h>

#include <stdexcept>

#include "built_page.h"
#include "support/beside_suite_windows.h"

namespace nerith::testing {

// Asks beside_this_suite for the dist entry, the Windows counterpart of the folder beside the
// running binary.
std::filesystem::path built_dist_dir() { return beside_this_suite(L"dist"); }

// Hashes with the system's CNG provider in one BCryptHash call; a failing open or hash throws, so
// a test sees an error instead of an all-zero digest.
std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
    throw std::runtime_error("no SHA-256 provider");
  std::array<std::uint8_t, 32> digest{};
  // The const_cast is needed because BCryptHash takes a non-const input pointer; the provider is
  // closed before the status is checked, so it is released on both paths.
  NTSTATUS status = BCryptHash(
      algorithm, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
      static_cast<ULONG>(bytes.size()), digest.data(), static_cast<ULONG>(digest.size()));
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (status != 0) throw std::runtime_error("BCryptHash failed");
  return digest;
}

}  // namespace nerith::testing
