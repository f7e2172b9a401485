// Stub until the Win32 back end lands: every launch becomes the running instance.
#include "shell/single_instance.h"
#include "shell/user_data_folder.h"

namespace nerith::shell {
namespace {

class NoInstanceListener final : public InstanceListener {
 public:
  void start(std::function<void(HandOver)>) override {}
};

}  // namespace

std::filesystem::path instance_folder(const std::string& identifier) {
  return user_data_folder() / identifier;
}

Result<std::variant<std::unique_ptr<InstanceListener>, HandedOver>> claim_instance(
    const std::filesystem::path&, const HandOver&, std::chrono::milliseconds) {
  return std::variant<std::unique_ptr<InstanceListener>, HandedOver>(
      std::make_unique<NoInstanceListener>());
}

}  // namespace nerith::shell
