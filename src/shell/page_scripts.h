#pragma once
// Scripts the shell adds to every page at document start (the facilities' own and the event
// registry the native side delivers events through).

#include <string>
#include <vector>

#include "shell/app.h"

namespace nerith::shell {

std::vector<std::string> page_scripts(const App& app);

}  // namespace nerith::shell
