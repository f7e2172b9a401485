/*
 * Keeps the launch arguments and the automation flag in file-level globals. take_shell_options
 * sets them, and launch_args and automation_requested read them afterwards.
 */
#include "shell/launch_options.h"

#include <algorithm>

namespace nerith::shell {
namespace {
bool g_automation = false;
std::vector<std::string> g_args;
}  // namespace

void take_shell_options(std::vector<std::string>& args) {
#ifdef NERITH_AUTOMATION
  // The search skips the program path, and only the first "--automation" found is removed.
  auto it = std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), "--automation");
  if (it != args.end()) {
    g_automation = true;
    args.erase(it);
  }
#endif
  g_args = args;
}

const std::vector<std::string>& launch_args() { return g_args; }

bool automation_requested() { return g_automation; }

}  // namespace nerith::shell
