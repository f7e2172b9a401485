#pragma once
// Values fixed when the program is built.

#include <string_view>

namespace nerith::build_settings {

// CMake's project version, the one place where it is written.
inline constexpr std::string_view kVersion = NERITH_VERSION;
inline constexpr std::string_view kProductName = "Nerith Lite";
// Names the per-user data folder (settings, single-instance socket, key store).
inline constexpr std::string_view kIdentifier = "io.tarnhold.nerith";
inline constexpr std::string_view kAuthors = "tarnhold <nerith@tarnhold.invalid>";
// The page-to-native origin named in connect-src.
inline constexpr std::string_view kIpcOrigin = "http://ipc.localhost";

}  // namespace nerith::build_settings
