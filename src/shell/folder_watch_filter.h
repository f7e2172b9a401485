#pragma once
// A single file is watched through its folder, so that an editor's atomic save (a new file
// renamed onto the name) is seen. The folder's notifications name entries; this filter keeps
// those of the watched names, reported under the paths the caller gave, or every entry when the
// folder itself is watched.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

namespace nerith::shell {

class FolderWatchFilter {
 public:
  // How the file system compares names: `name_key` maps a name to the form in which equal
  // names are identical (the name itself where case counts).
  using NameKey = std::function<std::filesystem::path::string_type(const std::filesystem::path&)>;

  FolderWatchFilter(std::filesystem::path folder, NameKey name_key);

  void add_entry(const std::filesystem::path& name, std::filesystem::path reported);
  void add_whole_folder() { whole_folder_ = true; }
  bool whole_folder() const { return whole_folder_; }
  const std::filesystem::path& folder() const { return folder_; }

  // The path to report for a notification about the entry `name`, or nothing when the entry is
  // not watched.
  std::optional<std::filesystem::path> reported_path(const std::filesystem::path& name) const;

 private:
  std::filesystem::path folder_;
  NameKey name_key_;
  bool whole_folder_ = false;
  std::map<std::filesystem::path::string_type, std::filesystem::path> entries_;
};

}  // namespace nerith::shell
