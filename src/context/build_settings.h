#pragma once
// Values fixed when the program is built.

#include <string_view>

namespace nerith::build_settings {

inline constexpr std::string_view kVersion = "0.5.9";
// Names the per-user data folder (settings, single-instance socket, key store).
inline constexpr std::string_view kIdentifier = "io.tarnhold.nerith";
inline constexpr std::string_view kAuthors = "tarnhold <nerith@tarnhold.invalid>";
// The page-to-native origin named in connect-src.
inline constexpr std::string_view kIpcOrigin = "http://ipc.localhost";

}  // namespace nerith::build_settings
