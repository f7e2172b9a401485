// Stub until the Win32 back end lands: every step fails.
#include "shell/registry.h"

namespace nerith::shell {
namespace {

constexpr const char* kNotBuilt = "the registry is not built for Windows yet";

class NoRegistry final : public Registry {
 public:
  Result<RegKey> reg_create_key(RegKey, std::string_view) override { return make_error(kNotBuilt); }
  Status reg_set_string(RegKey, std::string_view, std::string_view) override {
    return make_error(kNotBuilt);
  }
  Status reg_set_empty_none(RegKey, std::string_view) override { return make_error(kNotBuilt); }
  Status reg_delete_tree(RegKey, std::string_view) override { return make_error(kNotBuilt); }
  void reg_close_key(RegKey) override {}
  Result<std::string> current_exe_path() override { return make_error(kNotBuilt); }
};

}  // namespace

std::unique_ptr<Registry> open_user_registry() { return std::make_unique<NoRegistry>(); }

}  // namespace nerith::shell
