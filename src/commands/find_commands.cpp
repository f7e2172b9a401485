#include "commands/find_commands.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "commands/name_rules.h"
#include "commands/path_text.h"
#include "shell/path_utf8.h"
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
  if (path.native().find(fs::path::value_type{}) != fs::path::string_type::npos) return false;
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
  struct Entry {
    std::string name;  // UTF-8
    fs::path path;
  };
  std::vector<Entry> entries;
  for (fs::path& path : list_dir_paths(std::move(listing)))
    entries.push_back({shell::path_to_utf8(path.filename()), std::move(path)});
  // Byte order of the names keeps the result the same whatever order the system lists in.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.name < b.name; });

  for (const Entry& entry : entries) {
    ++visited;
    if (name_matches(entry.name, name)) return entry.path;
  }
  for (const Entry& entry : entries) {
    if (!is_existing_folder(entry.path)) continue;
    if (auto hit = search_path_by_name(entry.path, name, depth + 1, visited)) return hit;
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
    const fs::path root = shell::path_from_utf8(roots[i]);
    if (!is_existing_folder(root)) continue;
    if (auto hit = search_path_by_name(root, wanted, 0, visited))
      return std::optional<std::string>(path_to_lossy_string(*hit));
    if (visited > SEARCH_VISIT_BUDGET) break;
  }
  return std::optional<std::string>();
}

}  // namespace nerith::commands
