// The desktop here learns of default programs from XDG files rather than from a registry: a
// desktop entry that names the program and its MIME type, the MIME database's globs, and the
// user's mimeapps.list. The entry is installed for the running program, then the standard XDG
// tools index it and make it the default.

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "context/build_settings.h"
#include "shell/association.h"

namespace nerith::shell {
namespace fs = std::filesystem;
namespace {

constexpr const char* kMarkdownMime = "text/markdown";

// Read from the environment on every call: GLib's user-dirs cache keeps the first value.
fs::path user_data_home() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && fs::path(data_home).is_absolute()) return data_home;
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : g_get_home_dir()) / ".local" / "share";
}

std::string desktop_file_id() { return std::string(build_settings::kIdentifier) + ".desktop"; }

// One argument of an Exec line: quoted, with the four characters that keep a meaning inside
// quotes escaped, and % doubled so that no part of the path reads as a field code.
std::string exec_argument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

bool write_desktop_entry(const fs::path& file, const std::string& exe_path) {
  g_autoptr(GKeyFile) entry = g_key_file_new();
  const char* group = G_KEY_FILE_DESKTOP_GROUP;
  g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_TYPE, "Application");
  g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_NAME, "Nerith Lite");
  g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_COMMENT, "Markdown reader");
  // set_string adds the value-level escapes (backslashes, line breaks) on top of the quoting.
  g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_EXEC,
                        (exec_argument(exe_path) + " %f").c_str());
  g_key_file_set_boolean(entry, group, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
  g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE,
                        (std::string(kMarkdownMime) + ";").c_str());
  g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_CATEGORIES, "Office;Viewer;");
  return g_key_file_save_to_file(entry, file.c_str(), nullptr);
}

// The system database may not know every ending (".mdx" is missing from some), so the user's
// database adds the three globs to the Markdown type.
bool write_mime_package(const fs::path& file) {
  static constexpr char kPackage[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"text/markdown\">\n"
      "    <glob pattern=\"*.md\"/>\n"
      "    <glob pattern=\"*.mdx\"/>\n"
      "    <glob pattern=\"*.markdown\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  return g_file_set_contents(file.c_str(), kPackage, -1, nullptr);
}

// Runs a tool with its arguments as given (no command interpreter) and waits for it; a missing
// tool or a failing run leaves that part undone and nothing more.
void run_tool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  g_spawn_sync(nullptr, argv.data(), nullptr,
               static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                        G_SPAWN_STDERR_TO_DEV_NULL),
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void notify_association_changed(const std::string& exe_path) {
  const fs::path data_home = user_data_home();
  const fs::path applications = data_home / "applications";
  const fs::path mime_packages = data_home / "mime" / "packages";
  std::error_code ec;
  fs::create_directories(applications, ec);
  if (ec) return;
  fs::create_directories(mime_packages, ec);

  if (!write_desktop_entry(applications / desktop_file_id(), exe_path)) return;
  if (!ec &&
      write_mime_package(mime_packages / (std::string(build_settings::kIdentifier) + ".xml")))
    run_tool({"update-mime-database", (data_home / "mime").string()});
  run_tool({"update-desktop-database", applications.string()});
  run_tool({"xdg-mime", "default", desktop_file_id(), kMarkdownMime});
}

}  // namespace nerith::shell
