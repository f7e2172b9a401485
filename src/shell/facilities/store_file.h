#pragma once
// Reading a settings file that may be damaged or may not be a file at all. What cannot be taken as
// the store is set aside under a name beside it, with its bytes as they were, before anything can
// be written in its place: the user's settings are never overwritten by the defaults.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/json.h"

namespace nerith::shell {

// Larger than any list of settings the page keeps; reading more would only cost memory.
inline constexpr std::uintmax_t kMaxStoreFileBytes = 4 * 1024 * 1024;

struct StoreFileContent {
  // The stored object; nothing when there is no file or it was refused.
  std::optional<Json> data;
  // Said to the user when the file could not be taken: why, and where it went. Empty otherwise.
  std::string notice;
  // False when the file could not be set aside either: saving would then write over it.
  bool may_save = true;
};

// The object stored in `file`; an empty file is an empty object. A file that is not a regular file
// (a FIFO, a device, a folder, a link to one or to nothing), is larger than kMaxStoreFileBytes,
// cannot be read or parsed, or holds no object, is refused without being read further and moved
// to "<name>.damaged-<UTC time>", with the notice.
StoreFileContent read_store_file(const std::filesystem::path& file);

}  // namespace nerith::shell
