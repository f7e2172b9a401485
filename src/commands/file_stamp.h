#pragma once
// Which file a path names and when it last changed: the page's test for "this file is already
// open under another spelling" and for "re-read only what changed on disk".

#include <cstdint>
#include <string>

#include "shell/json.h"
#include "shell/result.h"

namespace nerith::commands {

struct FileStamp {
  // Absolute, with every symbolic link followed and "." and ".." gone: one text per file.
  std::string real_path;
  std::uintmax_t size = 0;
  // The file clock's count at the last write, as decimal text: compared, never shown.
  std::string modified;
};

// Refuses what read_file refuses before opening anything, in the same words ("path does not
// exist: {}", "not a regular file: {}"), so a path that has a stamp is one the read may open.
Result<FileStamp> file_stamp(const std::string& path);

// {"realPath": ..., "size": ..., "modified": ...} for the page.
Json file_stamp_json(const FileStamp& stamp);

}  // namespace nerith::commands
