#pragma once

#include <array>
#include <string_view>

namespace nerith::commands {

inline constexpr std::array<std::string_view, 3> MARKDOWN_EXTENSIONS = {".md", ".mdx", ".markdown"};

// True when the whole text, lower-cased with the full Unicode mapping, ends in a Markdown extension.
bool is_markdown_path(std::string_view text);

}  // namespace nerith::commands
