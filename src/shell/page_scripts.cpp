#include "shell/page_scripts.h"

#include <string_view>

#include "page_script_sources.h"
#include "shell/json.h"
#include "shell/usable_cores.h"

// Each script is whole and independent: it runs at document start in every page, before the
// page's own code, and reaches native code only through the "nerith" message handler. The texts
// are the page's own files (web/src/shell/page-scripts/), embedded by the build, so the page's
// type check and tests see exactly what the web view runs.
namespace nerith::shell {
namespace {

using namespace page_script_sources;

bool has_facility(const App& app, std::string_view name) {
  for (const auto& facility : app.facilities())
    if (facility.name == name) return true;
  return false;
}

std::string with_window_label(std::string_view script, const std::string& label) {
  std::string text(script);
  constexpr std::string_view placeholder = "'__WINDOW_LABEL__'";
  text.replace(text.find(placeholder), placeholder.size(), Json(label).dump());
  return text;
}

}  // namespace

std::vector<std::string> page_scripts(const App& app) {
  const auto& windows = app.context().config.windows;
  const std::string label = windows.empty() ? "main" : windows.front().label;
  std::vector<std::string> scripts{with_window_label(kEventRegistryScript, label)};
  // The page sizes its workers from this: the engine reports the machine's count whatever the
  // process's affinity.
  scripts.emplace_back("window.__nerithUsableCores = " + std::to_string(usable_cores()) + ";");
  if (has_facility(app, "shell")) scripts.emplace_back(kShellOpenScript);
  if (has_facility(app, "opener")) scripts.emplace_back(kUrlOpenerScript);
  if (has_facility(app, "dialog")) scripts.emplace_back(kDialogScript);
  return scripts;
}

std::string_view web_message_bridge_script() { return kWebMessageBridgeScript; }

}  // namespace nerith::shell
