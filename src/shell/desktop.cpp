/*
 * Keeps the app's Desktop in the "desktop" facility-data slot, creating the platform's on first
 * use unless set_app_desktop stored one, and answers a call once its address has been opened.
 */
#include "shell/desktop.h"

#include <any>

#include "shell/app.h"
#include "shell/invocation.h"

namespace nerith::shell {
namespace {

constexpr const char* kDesktopKey = "desktop";

}  // namespace

Desktop& app_desktop(App& app) {
  std::any& slot = app.facility_data(kDesktopKey);
  if (!slot.has_value()) slot = platform_desktop();
  return *std::any_cast<std::shared_ptr<Desktop>&>(slot);
}

void set_app_desktop(App& app, std::shared_ptr<Desktop> desktop) {
  app.facility_data(kDesktopKey) = std::move(desktop);
}

void open_uri_and_answer(App& app, Invocation& call, const std::string& uri, std::string step) {
  // Moved to the heap so the later completion callback can still answer it; the caller's call is
  // left moved-from.
  auto owned = std::make_shared<Invocation>(std::move(call));
  app_desktop(app).open_uri(uri, [owned, step = std::move(step)](Status opened) {
    if (opened)
      owned->resolve(nullptr);
    else
      owned->reject(step + ": " + opened.error());
  });
}

}  // namespace nerith::shell
