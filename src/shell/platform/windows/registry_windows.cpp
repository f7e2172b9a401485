// The current user's registry itself. Handles of open keys stay inside this file: callers hold
// numbered keys, so a key closed twice or used after closing is an error rather than a stray
// handle of someone else.

#include <windows.h>

#include <unordered_map>
#include <vector>

#include "shell/platform/windows/wide_text.h"
#include "shell/registry.h"
#include "shell/system_error.h"

namespace nerith::shell {
using windows_platform::to_utf8;
using windows_platform::to_wide;
namespace {

Error os_error(LSTATUS code) { return make_error(os_error_text(static_cast<int>(code))); }

Status checked(LSTATUS code) {
  if (code != ERROR_SUCCESS) return os_error(code);
  return {};
}

class Win32Registry final : public Registry {
 public:
  Win32Registry() = default;
  Win32Registry(const Win32Registry&) = delete;
  Win32Registry& operator=(const Win32Registry&) = delete;
  ~Win32Registry() override {
    for (const auto& [id, handle] : open_) ::RegCloseKey(handle);
  }

  Result<RegKey> reg_create_key(RegKey parent, std::string_view subkey) override {
    HKEY base = handle(parent);
    if (!base) return os_error(ERROR_INVALID_HANDLE);
    HKEY created = nullptr;
    const LSTATUS status =
        ::RegCreateKeyExW(base, to_wide(subkey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &created, nullptr);
    if (status != ERROR_SUCCESS) return os_error(status);
    RegKey key{next_id_++};
    open_.emplace(key.id, created);
    return key;
  }

  Status reg_set_string(RegKey key, std::string_view name, std::string_view value) override {
    HKEY target = handle(key);
    if (!target) return os_error(ERROR_INVALID_HANDLE);
    const std::wstring data = to_wide(value);
    // The stored size counts the terminating NUL, which readers of REG_SZ expect.
    const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return checked(::RegSetValueExW(target, to_wide(name).c_str(), 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(data.c_str()), bytes));
  }

  Status reg_set_empty_none(RegKey key, std::string_view name) override {
    HKEY target = handle(key);
    if (!target) return os_error(ERROR_INVALID_HANDLE);
    return checked(::RegSetValueExW(target, to_wide(name).c_str(), 0, REG_NONE, nullptr, 0));
  }

  Status reg_delete_tree(RegKey parent, std::string_view subkey) override {
    HKEY base = handle(parent);
    if (!base) return os_error(ERROR_INVALID_HANDLE);
    // With a subkey named, the key itself goes too, not only what lies below it.
    return checked(::RegDeleteTreeW(base, to_wide(subkey).c_str()));
  }

  void reg_close_key(RegKey key) override {
    auto found = open_.find(key.id);
    if (found == open_.end()) return;
    ::RegCloseKey(found->second);
    open_.erase(found);
  }

  Result<std::string> current_exe_path() override {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
      const DWORD length =
          ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return os_error(static_cast<LSTATUS>(::GetLastError()));
      // A path that filled the buffer was cut short; long paths reach 32767 characters.
      if (length < buffer.size()) return to_utf8({buffer.data(), length});
      if (buffer.size() >= 32768) return os_error(ERROR_INSUFFICIENT_BUFFER);
      buffer.resize(buffer.size() * 2);
    }
  }

 private:
  HKEY handle(RegKey key) const {
    if (key == REG_CURRENT_USER) return HKEY_CURRENT_USER;
    auto found = open_.find(key.id);
    return found == open_.end() ? nullptr : found->second;
  }

  std::unordered_map<uint64_t, HKEY> open_;
  uint64_t next_id_ = REG_CURRENT_USER.id + 1;
};

}  // namespace

std::unique_ptr<Registry> open_user_registry() { return std::make_unique<Win32Registry>(); }

}  // namespace nerith::shell
