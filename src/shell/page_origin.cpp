/*
 * Checks addresses against the app's page origin, and lets a window's first-load address through
 * at most once.
 */
#include "shell/page_origin.h"

namespace nerith::shell {

bool is_app_page(std::string_view uri) { return uri.starts_with(kPageOrigin); }

std::string first_load_address(const WindowConfig& config) {
  return std::string(kPageOrigin) + config.url;
}

bool FirstLoadGate::allow(std::string_view uri) {
  if (!pending_ || *pending_ != uri) return false;
  pending_.reset();
  return true;
}

}  // namespace nerith::shell
