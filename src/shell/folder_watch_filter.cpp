/*
 * Maps a folder's entry notifications to the paths the caller asked about. Names are compared
 * through the supplied key, so a key that folds case matches "A.txt" to "a.txt".
 */
#include "shell/folder_watch_filter.h"

namespace nerith::shell {

FolderWatchFilter::FolderWatchFilter(std::filesystem::path folder, NameKey name_key)
    : folder_(std::move(folder)), name_key_(std::move(name_key)) {}

void FolderWatchFilter::add_entry(const std::filesystem::path& name,
                                  std::filesystem::path reported) {
  // Adding a name whose key is already present replaces the earlier reported path.
  entries_[name_key_(name)] = std::move(reported);
}

std::optional<std::filesystem::path> FolderWatchFilter::reported_path(
    const std::filesystem::path& name) const {
  // An explicitly added entry wins even when the whole folder is watched; otherwise folder/name is
  // reported.
  if (auto found = entries_.find(name_key_(name)); found != entries_.end()) return found->second;
  if (whole_folder_) return folder_ / name;
  return std::nullopt;
}

}  // namespace nerith::shell
