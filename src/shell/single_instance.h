#pragma once
// One running instance per user and identifier. A later launch hands its working folder and
// arguments to the running instance, waits until they were handled, and exits.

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
};

class InstanceListener;

struct HandedOver {};

// The folder for the guard's socket: $XDG_RUNTIME_DIR/<identifier>, else the per-user data folder.
std::filesystem::path instance_folder(const std::string& identifier);

// Becomes the running instance (a listener) or hands `mine` to the running one and reports that.
Result<std::variant<std::unique_ptr<InstanceListener>, HandedOver>> claim_instance(
    const std::filesystem::path& folder, const HandOver& mine);

class InstanceListener {
 public:
  virtual ~InstanceListener() = default;
  // Hand-overs are passed to `on_hand_over` on the main thread; the later launch is answered
  // once it returns.
  virtual void start(std::function<void(HandOver)> on_hand_over) = 0;
};

}  // namespace nerith::shell
