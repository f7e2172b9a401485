// The registration against the real registry. HKEY_CURRENT_USER is redirected, for this process
// only, to a private key, so every run starts from a clean profile and nothing of the user's
// own registrations is touched; each step is read back from the registry as it happens.

// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "commands/default_app_commands.h"
#include "shell/association.h"
#include "shell/platform/windows/wide_text.h"
#include "shell/system_error.h"
#include "support/registration_table.h"

namespace nerith::commands {
namespace {

using nerith::testing::full_registration;
using shell::RegKey;
using windows_platform::to_utf8;
using windows_platform::to_wide;

// HKEY_CURRENT_USER of this process, pointed at a fresh key below the real one until the end of
// the scope.
class PrivateUserKeys {
 public:
  PrivateUserKeys() {
    std::random_device random;
    name_ = L"Software\\NerithTests\\" + std::to_wstring(random()) + std::to_wstring(random());
    EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &root_, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, root_), ERROR_SUCCESS);
  }
  PrivateUserKeys(const PrivateUserKeys&) = delete;
  PrivateUserKeys& operator=(const PrivateUserKeys&) = delete;
  ~PrivateUserKeys() {
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
    ::RegCloseKey(root_);
  }
  HKEY root() const { return root_; }

 private:
  std::wstring name_;
  HKEY root_ = nullptr;
};

struct Value {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

std::optional<Value> read_value(HKEY key, const std::wstring& name) {
  Value value;
  DWORD size = 0;
  if (::RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.data.resize(size);
  if (::RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.data.data(), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

// A REG_SZ value's text without its terminating NUL.
std::wstring sz_text(const Value& value) {
  std::wstring text(reinterpret_cast<const wchar_t*>(value.data.data()),
                    value.data.size() / sizeof(wchar_t));
  if (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// Every key below `key` by its path, with its values, in the form of the registration table.
void dump_keys(HKEY key, const std::string& path, nlohmann::json& out) {
  if (!path.empty()) {
    nlohmann::json& values = out[path] = nlohmann::json::object();
    wchar_t name[16384];
    for (DWORD i = 0;; ++i) {
      DWORD length = 16384;
      if (::RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS)
        break;
      auto value = read_value(key, std::wstring(name, length));
      if (!value) continue;
      if (value->type == REG_SZ)
        values[to_utf8({name, length})] = {{"type", "REG_SZ"}, {"data", to_utf8(sz_text(*value))}};
      else if (value->type == REG_NONE && value->data.empty())
        values[to_utf8({name, length})] = {{"type", "REG_NONE"}};
      else
        values[to_utf8({name, length})] = {{"type", value->type}, {"size", value->data.size()}};
    }
  }
  wchar_t child[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    if (::RegEnumKeyExW(key, i, child, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(key, child, 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
    const std::string name = to_utf8({child, length});
    dump_keys(opened, path.empty() ? name : path + "\\" + name, out);
    ::RegCloseKey(opened);
  }
}

nlohmann::json all_keys(HKEY root) {
  nlohmann::json out = nlohmann::json::object();
  dump_keys(root, "", out);
  return out;
}

// Passes every operation to the real registry, then reads its effect back through a handle of
// its own and writes down whatever the registry does not show.
class ReadBackRegistry final : public shell::Registry {
 public:
  explicit ReadBackRegistry(HKEY root) : root_(root) {}

  std::vector<std::string> problems;
  std::vector<std::string> steps;

  Result<RegKey> reg_create_key(RegKey parent, std::string_view subkey) override {
    const std::string path = join(parent, subkey);
    steps.push_back("create " + path);
    auto key = real_->reg_create_key(parent, subkey);
    if (!key) return key;
    paths_[key->id] = path;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root_, to_wide(path).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
      problems.push_back("key missing after create: " + path);
    else
      ::RegCloseKey(opened);
    return key;
  }
  Status reg_set_string(RegKey key, std::string_view name, std::string_view value) override {
    steps.push_back("set " + paths_[key.id] + " [" + std::string(name) + "]");
    Status set = real_->reg_set_string(key, name, value);
    if (set) {
      auto stored = read_back(key, name);
      if (!stored || stored->type != REG_SZ || sz_text(*stored) != to_wide(value) ||
          stored->data.size() != (to_wide(value).size() + 1) * sizeof(wchar_t))
        problems.push_back("not stored as a NUL-ended REG_SZ: " + paths_[key.id] + " [" +
                           std::string(name) + "]");
    }
    return set;
  }
  Status reg_set_empty_none(RegKey key, std::string_view name) override {
    steps.push_back("none " + paths_[key.id] + " [" + std::string(name) + "]");
    Status set = real_->reg_set_empty_none(key, name);
    if (set) {
      auto stored = read_back(key, name);
      if (!stored || stored->type != REG_NONE || !stored->data.empty())
        problems.push_back("not stored as an empty REG_NONE: " + paths_[key.id] + " [" +
                           std::string(name) + "]");
    }
    return set;
  }
  Status reg_delete_tree(RegKey parent, std::string_view subkey) override {
    const std::string path = join(parent, subkey);
    steps.push_back("delete " + path);
    Status deleted = real_->reg_delete_tree(parent, subkey);
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root_, to_wide(path).c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
      ::RegCloseKey(opened);
      problems.push_back("key still there after delete: " + path);
    }
    return deleted;
  }
  void reg_close_key(RegKey key) override { real_->reg_close_key(key); }
  Result<std::string> current_exe_path() override { return real_->current_exe_path(); }

 private:
  std::string join(RegKey parent, std::string_view subkey) {
    if (parent == shell::REG_CURRENT_USER) return std::string(subkey);
    return paths_[parent.id] + "\\" + std::string(subkey);
  }
  std::optional<Value> read_back(RegKey key, std::string_view name) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root_, to_wide(paths_[key.id]).c_str(), 0, KEY_READ, &opened) !=
        ERROR_SUCCESS)
      return std::nullopt;
    auto value = read_value(opened, to_wide(name));
    ::RegCloseKey(opened);
    return value;
  }

  HKEY root_;
  std::unique_ptr<shell::Registry> real_ = shell::open_user_registry();
  std::unordered_map<uint64_t, std::string> paths_;
};

std::string this_executable() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return to_utf8({path, length});
}

class WindowsDefaultAppTest : public ::testing::Test {
 protected:
  Status run() { return register_default_app(registry, shell::notify_association_changed); }

  PrivateUserKeys keys;
  ReadBackRegistry registry{keys.root()};
};

TEST_F(WindowsDefaultAppTest, CleanProfileGetsTheWholeRegistrationReadBackStepByStep) {
  Status reply = run();

  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(registry.problems, std::vector<std::string>{});
  EXPECT_EQ(all_keys(keys.root()), full_registration(this_executable()));
}

TEST_F(WindowsDefaultAppTest, SecondRunConvergesOnTheSameRegistration) {
  ASSERT_TRUE(run().ok());
  const auto first = all_keys(keys.root());

  Status again = run();

  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(all_keys(keys.root()), first);
}

TEST_F(WindowsDefaultAppTest, EarlierUserChoicesAreRemovedWithEverythingBelowThem) {
  const std::wstring file_exts =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
  for (const wchar_t* ext : {L".md", L".markdown"}) {
    HKEY hash = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(keys.root(), (file_exts + L"\\" + ext + L"\\UserChoice\\Hash").c_str(), 0,
                          nullptr, 0, KEY_ALL_ACCESS, nullptr, &hash, nullptr),
        ERROR_SUCCESS);
    ::RegSetValueExW(hash, L"ProgId", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"Other"), 12);
    ::RegCloseKey(hash);
  }

  ASSERT_TRUE(run().ok());

  EXPECT_EQ(registry.problems, std::vector<std::string>{});
  const auto stored = all_keys(keys.root());
  EXPECT_TRUE(stored.contains(to_utf8(file_exts) + "\\.md"));
  for (const auto& [path, values] : stored.items())
    EXPECT_EQ(path.find("UserChoice"), std::string::npos) << path;
}

TEST_F(WindowsDefaultAppTest, UnwritableClassesKeyFailsAtTheProgIdAndTriesNothingElse) {
  // A volatile Software\Classes takes no lasting subkeys: a real refusal from the registry.
  HKEY classes = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(keys.root(), L"Software\\Classes", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &classes, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(classes);

  Status reply = run();

  EXPECT_EQ(reply.error(), "create ProgID: " + os_error_text(ERROR_CHILD_MUST_BE_VOLATILE));
  EXPECT_EQ(registry.steps, std::vector<std::string>{"create Software\\Classes\\Nerith.Markdown"});
  EXPECT_EQ(all_keys(keys.root()),
            (nlohmann::json{{"Software", nlohmann::json::object()},
                            {"Software\\Classes", nlohmann::json::object()}}));
}

}  // namespace
}  // namespace nerith::commands
