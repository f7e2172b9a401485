// The desktop here learns of default programs from XDG files rather than from a registry: a
// desktop entry that names the program and its MIME type, the MIME database's globs, and the
// user's mimeapps.list. The entry is installed for the running program, GIO makes it the user's
// default for Markdown (it writes mimeapps.list itself, so no outside tool is needed), and GIO's
// own answer afterwards shows that it took.

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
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

bool write_desktop_entry(const fs::path& file, const std::string& exe_path, GError** error) {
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
  return g_key_file_save_to_file(entry, file.c_str(), error);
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

std::string error_text(const GError* error) { return error ? error->message : "unknown error"; }

// Runs a tool with its arguments as given (no command interpreter) and waits for it.
Status run_tool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  g_autoptr(GError) error = nullptr;
  int status = 0;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, nullptr, &status, &error) ||
      !g_spawn_check_wait_status(status, &error))
    return make_error(args[0] + ": " + error_text(error));
  return {};
}

bool on_path(const char* program) {
  g_autofree char* found = g_find_program_in_path(program);
  return found != nullptr;
}

// The user's default for Markdown becomes the installed entry, and GIO then says so.
Status make_default_for_markdown(const fs::path& entry_file) {
  g_autoptr(GDesktopAppInfo) entry = g_desktop_app_info_new_from_filename(entry_file.c_str());
  if (!entry) return make_error("read desktop entry: " + entry_file.string());
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_set_as_default_for_type(G_APP_INFO(entry), kMarkdownMime, &error))
    return make_error(std::string("set default for ") + kMarkdownMime + ": " + error_text(error));
  g_autoptr(GAppInfo) now = g_app_info_get_default_for_type(kMarkdownMime, FALSE);
  const char* id = now ? g_app_info_get_id(now) : nullptr;
  if (!id || desktop_file_id() != id)
    return make_error(std::string("the default for ") + kMarkdownMime + " is " +
                      (id ? id : "no program") + ", not " + desktop_file_id());
  return {};
}

}  // namespace

Status notify_association_changed(const std::string& exe_path) {
  const fs::path data_home = user_data_home();
  const fs::path applications = data_home / "applications";
  std::error_code ec;
  fs::create_directories(applications, ec);
  if (ec) return make_error("create " + applications.string() + ": " + ec.message());
  const fs::path entry = applications / desktop_file_id();
  g_autoptr(GError) error = nullptr;
  if (!write_desktop_entry(entry, exe_path, &error))
    return make_error("install desktop entry: " + error_text(error));

  // Without the tool the system's database still knows .md and .markdown; where the tool is
  // there and fails, that is said.
  if (on_path("update-mime-database")) {
    const fs::path mime_packages = data_home / "mime" / "packages";
    fs::create_directories(mime_packages, ec);
    if (ec) return make_error("create " + mime_packages.string() + ": " + ec.message());
    const std::string package = std::string(build_settings::kIdentifier) + ".xml";
    if (!write_mime_package(mime_packages / package))
      return make_error("install MIME package: " + (mime_packages / package).string());
    if (auto indexed = run_tool({"update-mime-database", (data_home / "mime").string()}); !indexed)
      return indexed;
  }
  return make_default_for_markdown(entry);
}

}  // namespace nerith::shell
