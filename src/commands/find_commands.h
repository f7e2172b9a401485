#pragma once
// Finding a file or folder by name under given roots.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"

namespace nerith::commands {

inline constexpr size_t MAX_SEARCH_ROOTS = 4;
inline constexpr unsigned MAX_SEARCH_DEPTH = 6;
// A folder is listed only while the shared count of examined entries is at most this.
inline constexpr uint64_t SEARCH_VISIT_BUDGET = 5000;

// The first entry named `name` (A-Z compared without case) in the first four roots and up to
// six levels below them, or null. Never fails: whatever cannot be read is simply not found.
Result<std::optional<std::string>> find_path_by_name(const std::vector<std::string>& roots,
                                                     const std::string& name);

// Searches `folder` at `depth`, all of its entries before any subfolder. `visited` is the
// call's shared count of examined entries.
std::optional<std::filesystem::path> search_path_by_name(const std::filesystem::path& folder,
                                                         const std::string& name, unsigned depth,
                                                         uint64_t& visited);

// The entries' paths in the order the system lists them; the listing ends at the first error
// the system reports.
std::vector<std::filesystem::path> list_dir_paths(std::filesystem::directory_iterator listing);

}  // namespace nerith::commands
