#pragma once
// Opening local paths with the programs registered for them.

#include <array>
#include <string>
#include <string_view>

#include "shell/launcher.h"
#include "shell/result.h"

namespace nerith::commands {

// Types that run code when opened; a document link never starts them.
inline constexpr std::array<std::string_view, 35> BLOCKED_EXTENSIONS = {
    "exe", "msi", "msix", "bat", "cmd", "com",    "ps1",      "psm1",    "vbs",
    "vbe", "js",  "jse",  "wsf", "wsh", "scr",    "hta",      "cpl",     "jar",
    "reg", "lnk", "inf",  "scf", "pif", "gadget", "sh",       "command", "app",
    "pkg", "dmg", "run",  "bin", "deb", "rpm",    "appimage", "desktop"};

// True when the path's extension, lower-cased in ASCII, is one of BLOCKED_EXTENSIONS.
bool is_blocked_extension(std::string_view path);

// Hands the path to the launcher; on failure the platform's start-failure text with the system's.
Status open_with_shell(const std::string& path, shell::Launcher& launcher);

// Opens an existing, non-executable path with its registered program.
Status open_local_path(const std::string& path, shell::Launcher& launcher);
Status open_local_path(const std::string& path);

}  // namespace nerith::commands
