#pragma once
// What the page suites compare the executable's table with: the page folder this build embedded
// (dist, beside the suite) and SHA-256 digests from each system's own library, so that neither
// comes from the generator under test.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace nerith::testing {

std::filesystem::path built_dist_dir();

std::array<std::uint8_t, 32> sha256(std::string_view bytes);

}  // namespace nerith::testing
