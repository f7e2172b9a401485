#pragma once
// Running programs from tests, and a stand-in for a program that the desktop starts.

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

namespace nerith::testing {

inline bool has_program(const char* name) {
  char* found = g_find_program_in_path(name);
  g_free(found);
  return found != nullptr;
}

// Runs a program found on PATH with `env` (the test's own when null) and waits for it; the
// standard output with surrounding blanks removed, or nothing when it could not run or failed.
inline std::optional<std::string> run_program(std::vector<std::string> args, char** env = nullptr) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char* out = nullptr;
  int status = -1;
  const bool ran = g_spawn_sync(nullptr, argv.data(), env, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                &out, nullptr, &status, nullptr);
  std::optional<std::string> result;
  if (ran && g_spawn_check_wait_status(status, nullptr)) result = g_strstrip(out);
  g_free(out);
  return result;
}

class RecordingProgram {
 public:
  // Creates the program at `relative` below `dir`; it records into a file beside itself.
  RecordingProgram(const ScratchDir& dir, std::string_view relative)
      : marker_(dir / (std::string(relative) + ".argument")) {
    const std::string marker = marker_.string();
    // Written beside and renamed, so that the record appears only once complete.
    path_ = dir.file(relative, "#!/bin/sh\nprintf '%s' \"$1\" > '" + marker + ".part' && mv '" +
                                   marker + ".part' '" + marker + "'\n");
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }

  const std::filesystem::path& path() const { return path_; }

  // The argument of the program's first run, or nothing if it did not run before the deadline.
  std::optional<std::string> wait_for_argument(
      std::chrono::seconds limit = std::chrono::seconds(20)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(marker_)) {
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return read_bytes(marker_);
  }

 private:
  std::filesystem::path marker_;
  std::filesystem::path path_;
};

}  // namespace nerith::testing
