#pragma once
// The current user's registry of program registrations: keys named by paths with "\" between
// their parts, each holding named values (the unnamed one is the key's default value). Keys are
// created or opened relative to an open key and used through handles until closed.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "shell/result.h"

namespace nerith::shell {

struct RegKey {
  uint64_t id = 0;
  bool operator==(const RegKey&) const = default;
};

// The root of the current user's keys; always open, never closed.
inline constexpr RegKey REG_CURRENT_USER{1};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens `subkey` below `parent`, creating every missing level; an existing key is reused.
  virtual Result<RegKey> reg_create_key(RegKey parent, std::string_view subkey) = 0;
  // A text value; the empty name is the default value.
  virtual Status reg_set_string(RegKey key, std::string_view name, std::string_view value) = 0;
  // A value of no type and no data.
  virtual Status reg_set_empty_none(RegKey key, std::string_view name) = 0;
  // Removes `subkey` below `parent` with everything under it.
  virtual Status reg_delete_tree(RegKey parent, std::string_view subkey) = 0;
  virtual void reg_close_key(RegKey key) = 0;
  // The running program's path, which registrations name.
  virtual Result<std::string> current_exe_path() = 0;
};

// Closes the key when the holder goes out of scope, so that every path out of a sequence of
// registry steps releases what it opened.
class OpenRegKey {
 public:
  OpenRegKey(Registry& registry, RegKey key) : registry_(&registry), key_(key) {}
  OpenRegKey(const OpenRegKey&) = delete;
  OpenRegKey& operator=(const OpenRegKey&) = delete;
  OpenRegKey(OpenRegKey&& other) noexcept
      : registry_(std::exchange(other.registry_, nullptr)), key_(other.key_) {}
  OpenRegKey& operator=(OpenRegKey&&) = delete;
  ~OpenRegKey() {
    if (registry_) registry_->reg_close_key(key_);
  }
  RegKey get() const { return key_; }

 private:
  Registry* registry_;
  RegKey key_;
};

// The current user's registry.
std::unique_ptr<Registry> open_user_registry();

// A registry kept in one JSON file, rewritten atomically by every change:
//   {"keys": {"Software\\Classes\\.md": {"": {"type": "REG_SZ", "data": "..."},
//                                       "X": {"type": "REG_NONE"}}, ...}}
// Every existing key is listed by its full path, parents included. A missing or unreadable-as-
// JSON file is an empty registry. Errors carry the system's text ("... (os error N)").
std::unique_ptr<Registry> open_key_store(std::filesystem::path file);

}  // namespace nerith::shell
