#pragma once
// Opening local paths with the programs registered for them.

#include <string>
#include <string_view>

#include "shell/launcher.h"
#include "shell/result.h"

namespace nerith::commands {

// Types that run code when opened, or that hold or install code the system runs; a document link
// never starts them. On both systems alike: a link may be followed on either.
inline constexpr std::string_view BLOCKED_EXTENSIONS[] = {
    // Programs, scripts, installers and shortcuts of every desktop.
    "exe", "msi", "msix", "bat", "cmd", "com", "ps1", "psm1", "vbs", "vbe", "js", "jse", "wsf",
    "wsh", "scr", "hta", "cpl", "jar", "reg", "lnk", "inf", "scf", "pif", "gadget", "sh", "command",
    "app", "pkg", "dmg", "run", "bin", "deb", "rpm", "appimage", "desktop",
    // What mail clients and browsers refuse as executable on Windows.
    "ade", "adp", "appref-ms", "application", "appx", "appxbundle", "bas", "cab", "chm", "diagcab",
    "hlp", "img", "ins", "isp", "iso", "jnlp", "mda", "mdb", "mde", "mdt", "mdw", "mdz", "msc",
    "msh", "msh1", "msh2", "mshxml", "msh1xml", "msh2xml", "msixbundle", "msp", "mst", "msu", "ops",
    "pcd", "prg", "ps1xml", "ps2", "ps2xml", "psc1", "psc2", "psd1", "shb", "shs", "sct",
    "settingcontent-ms", "library-ms", "url", "vb", "vbp", "vhd", "vhdx", "vsmacros", "website",
    "ws", "wsb", "wsc", "xbap", "xll", "xnk",
    // Scripts of the common interpreters (Debian's among them), which may be registered to run.
    "py", "pyw", "pyz", "pyzw", "pyc", "pyo", "pl", "pm", "rb", "php", "tcl", "lua", "mjs", "cjs",
    "bash", "zsh", "csh", "ksh", "fish", "awk"};

// True when the path's extension, lower-cased in ASCII, is one of BLOCKED_EXTENSIONS.
bool is_blocked_extension(std::string_view path);

// Hands the path to the launcher; on failure the platform's start-failure text with the system's.
Status open_with_shell(const std::string& path, shell::Launcher& launcher);

// Opens an existing, non-executable path with its registered program.
Status open_local_path(const std::string& path, shell::Launcher& launcher);
Status open_local_path(const std::string& path);

}  // namespace nerith::commands
