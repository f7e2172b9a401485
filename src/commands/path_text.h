#pragma once
// Text rules for paths and file names: the name offered by the save dialog, the extension of a
// path, and the text form of a path that the page receives.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nerith::commands {

inline constexpr std::string_view kDefaultSaveName = "document.md";

// Removes every Unicode White_Space character at both ends. Bytes that are not valid UTF-8
// count as text, never as white space.
std::string trim_unicode_white_space(std::string_view text);

// The file name the save dialog offers for a suggestion from the page: trimmed, "document.md"
// when nothing is left, and ".md" appended unless it already has a Markdown ending.
std::string default_save_name(std::string_view suggestion);

// The text after the last dot of the last component, a leading dot not counting. Absent for a
// name without such a dot, for "." and "..", and for a root; empty for a name ending in a dot.
std::optional<std::string> path_extension(const std::filesystem::path& path);

// Replaces the extension of the last component (or adds one when it has none). A path without
// a last component (a root, "..") is returned unchanged.
std::filesystem::path path_set_extension(const std::filesystem::path& path,
                                         std::string_view extension);

// The path as UTF-8 text for the page: every byte sequence that is not valid UTF-8 becomes
// U+FFFD, everything else is kept as it is.
std::string path_to_lossy_string(const std::filesystem::path& path);

}  // namespace nerith::commands
