#include "commands/find_commands.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "commands/name_rules.h"
#include "commands/path_text.h"
#include "shell/system_error.h"

namespace nerith::commands {
namespace fs = std::filesystem;

namespace {

// Same UTF-8 length and equal when only A-Z and a-z are compared without case, so a name with
// other letters matches only when they are identical.
bool name_matches(std::string_view entry, std::string_view wanted) {
  if (entry.size() != wanted.size() || !is_valid_utf8(entry)) return false;
  for (size_t i = 0; i < entry.size(); ++i)
    if (ascii_lower(entry[i]) != ascii_lower(wanted[i])) return false;
  return true;
}

bool is_existing_folder(const fs::path& path) {
  // The system stops reading a path at a NUL, which would search some other folder.
  if (path.native().find('\0') != std::string::npos) return false;
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

std::vector<fs::path> list_dir_paths(fs::directory_iterator listing) {
  std::vector<fs::path> paths;
  std::error_code ec;
  for (auto end = fs::directory_iterator(); listing != end; listing.increment(ec)) {
    if (ec) break;
    paths.push_back(listing->path());
  }
  return paths;
}

std::optional<fs::path> search_path_by_name(const fs::path& folder, const std::string& name,
                                            unsigned depth, uint64_t& visited) {
  if (depth > MAX_SEARCH_DEPTH || visited > SEARCH_VISIT_BUDGET) return std::nullopt;
  std::error_code ec;
  fs::directory_iterator listing(folder, ec);
  if (ec) return std::nullopt;
  std::vector<fs::path> entries = list_dir_paths(std::move(listing));
  // Byte order of the names keeps the result the same whatever order the system lists in.
  std::stable_sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().native() < b.filename().native();
  });

  for (const fs::path& entry : entries) {
    ++visited;
    if (name_matches(entry.filename().native(), name)) return entry;
  }
  for (const fs::path& entry : entries) {
    if (!is_existing_folder(entry)) continue;
    if (auto hit = search_path_by_name(entry, name, depth + 1, visited)) return hit;
  }
  return std::nullopt;
}

Result<std::optional<std::string>> find_path_by_name(const std::vector<std::string>& roots,
                                                     const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos) return std::optional<std::string>();
  const std::string wanted = trim_unicode_white_space(name);
  if (wanted.empty() || wanted == "." || wanted == "..") return std::optional<std::string>();

  uint64_t visited = 0;
  const size_t count = std::min(roots.size(), MAX_SEARCH_ROOTS);
  for (size_t i = 0; i < count; ++i) {
    const fs::path root(roots[i]);
    if (!is_existing_folder(root)) continue;
    if (auto hit = search_path_by_name(root, wanted, 0, visited))
      return std::optional<std::string>(path_to_lossy_string(*hit));
    if (visited > SEARCH_VISIT_BUDGET) break;
  }
  return std::optional<std::string>();
}

}  // namespace nerith::commands
