#pragma once
// One running instance per user and identifier. A later launch hands its working folder and
// arguments to the running instance, waits until they were handled, and exits.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shell/result.h"

namespace nerith::shell {

struct HandOver {
  std::string cwd;
  std::vector<std::string> args;
  // The desktop's token that lets the running instance raise its window for this launch (empty
  // when the launch has none). The platform fills it in from the launch's environment.
  std::string activation_token;
};

// How long a later launch waits for the running instance to take its hand-over. An instance that
// does not answer in this time is taken to be stuck, and the launch runs on its own.
inline constexpr std::chrono::milliseconds kHandOverDeadline{5000};

class InstanceListener;

struct HandedOver {};

// The folder for the guard's socket: $XDG_RUNTIME_DIR/<identifier>, else the per-user data folder.
std::filesystem::path instance_folder(const std::string& identifier);

// Becomes the running instance (a listener) or hands `mine` to the running one and reports that.
// Fails when the guard cannot be set up here or the running instance does not answer before
// `deadline`.
Result<std::variant<std::unique_ptr<InstanceListener>, HandedOver>> claim_instance(
    const std::filesystem::path& folder, const HandOver& mine,
    std::chrono::milliseconds deadline = kHandOverDeadline);

class InstanceListener {
 public:
  virtual ~InstanceListener() = default;
  // Hand-overs are passed to `on_hand_over` on the main thread; the later launch is answered
  // once it returns.
  virtual void start(std::function<void(HandOver)> on_hand_over) = 0;
};

}  // namespace nerith::shell
