#pragma once
// Private folders and environment for one test: files and folders made inside a private folder,
// environment variables restored afterwards.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace nerith::testing {

// A private folder with helpers to fill it.
class ScratchDir : public TempDir {
 public:
  // The folder as the page would send it: UTF-8.
  std::string text() const { return shell::path_to_utf8(path()); }

  // Creates the file (and its folders) with the given content.
  std::filesystem::path file(std::string_view relative, std::string_view content = "") const {
    auto target = *this / relative;
    std::filesystem::create_directories(target.parent_path());
    write_bytes(target, content);
    return target;
  }
  std::filesystem::path folder(std::string_view relative) const {
    auto target = *this / relative;
    std::filesystem::create_directories(target);
    return target;
  }
};

// Sets (or, with nullopt, removes) environment variables until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      apply(name, value);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
  }

 private:
  static void apply(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // The C runtime's own call; it passes the change on to the process's environment block.
    // An empty value removes the variable there, which Windows cannot tell from unset anyway.
    ::_putenv_s(name, value ? value->c_str() : "");
#else
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
#endif
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace nerith::testing
