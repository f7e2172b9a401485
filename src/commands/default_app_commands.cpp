/*
 * Registers the program as the current user's Markdown handler by writing registry keys in a fixed
 * order: the ProgID with its name, icon and open command, then each extension pointing at it, then
 * the Capabilities entry and its listing under RegisteredApplications. The exe path is fetched
 * first because the icon and command values are built from it. Each step carries a name, and the
 * first failing step returns its error prefixed with that name, leaving earlier writes in place.
 * Keys are held in OpenRegKey holders that close them when the enclosing function returns. The
 * notifier runs only after every write has succeeded.
 */
#include "commands/default_app_commands.h"

#include "commands/markdown_path.h"
#include "commands/path_text.h"
#include "shell/association.h"

namespace nerith::commands {
namespace {

using shell::OpenRegKey;
using shell::REG_CURRENT_USER;
using shell::Registry;
using shell::RegKey;

// Written both as the ProgID's default value and as its FriendlyTypeName.
constexpr std::string_view kDocumentType = "Markdown Document";
// Used both as the key that is created and as the value stored under RegisteredApplications, so
// the two always name the same key.
constexpr std::string_view kCapabilitiesPath = "Software\\Nerith\\Capabilities";

// Prefixes the failing step's name, so a step "set icon" with error E reads "set icon: E".
Error step_error(std::string_view step, const std::string& error) {
  return make_error(std::string(step) + ": " + error);
}

// For example, ("set ext default", ".md") gives "set ext default for .md".
std::string for_extension(std::string_view step, std::string_view extension) {
  return std::string(step) + " for " + std::string(extension);
}

// The key stays open until the holder leaves scope.
Result<OpenRegKey> create_key(Registry& registry, RegKey parent, std::string_view subkey,
                              std::string_view step) {
  auto key = registry.reg_create_key(parent, subkey);
  // The registry's error is prefixed here, so callers pass it on unchanged.
  if (!key) return step_error(step, key.error());
  // From here the holder owns the key handle and closes it when it leaves scope.
  return OpenRegKey(registry, *key);
}

// An empty Status means success; a failure gets the step's name in front.
Status checked(Status status, std::string_view step) {
  if (!status) return step_error(step, status.error());
  return {};
}

// The if-initializer keeps step_status local to each use, so the macro can appear many times in
// one function; on failure it returns from the enclosing function.
#define NERITH_STEP(status, step) \
  if (Status step_status = checked((status), (step)); !step_status) return step_status

// Declares `var` in the enclosing scope so the key stays open for the later steps; create_key has
// already prefixed the error.
#define NERITH_OPEN(var, registry, parent, subkey, step)         \
  auto var = create_key((registry), (parent), (subkey), (step)); \
  if (!var) return make_error(var.error())

// Steps 9 to 13 for one extension; its two keys are closed when this returns.
Status register_extension(Registry& registry, std::string_view extension) {
  // For ".md" this is "Software\\Classes\\.md" under the current user.
  const std::string classes_key = "Software\\Classes\\" + std::string(extension);
  NERITH_OPEN(open_with, registry, REG_CURRENT_USER, classes_key + "\\OpenWithProgids",
              for_extension("create OpenWithProgids", extension));
  // Lists the ProgID among the programs offered for this extension.
  NERITH_STEP(registry.reg_set_empty_none(open_with->get(), MARKDOWN_PROG_ID),
              for_extension("set OpenWithProgids", extension));
  NERITH_OPEN(ext_key, registry, REG_CURRENT_USER, classes_key,
              for_extension("create ext key", extension));
  // The extension's default value names the ProgID, which is what makes it the default handler.
  NERITH_STEP(registry.reg_set_string(ext_key->get(), "", MARKDOWN_PROG_ID),
              for_extension("set ext default", extension));
  // A choice the user made earlier would override the new default; if it cannot be removed,
  // the registration still stands.
  (void)registry.reg_delete_tree(
      REG_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" +
                            std::string(extension) + "\\UserChoice");
  return {};
}

}  // namespace

// The steps run in order, and a failure stops all later ones; keys written by earlier steps are
// kept.
Status register_default_app(Registry& registry, const AssociationNotifier& notify) {
  auto exe = registry.current_exe_path();
  if (!exe) return step_error("current_exe", exe.error());
  // The icon and command values are built from this text form of the exe path.
  const std::string exe_text = path_to_lossy_string(*exe);

  // The ProgID is written before any extension refers to it.
  NERITH_OPEN(prog_id, registry, REG_CURRENT_USER,
              "Software\\Classes\\" + std::string(MARKDOWN_PROG_ID), "create ProgID");
  NERITH_STEP(registry.reg_set_string(prog_id->get(), "", kDocumentType), "set ProgID default");
  NERITH_STEP(registry.reg_set_string(prog_id->get(), "FriendlyTypeName", kDocumentType),
              "set FriendlyTypeName");
  NERITH_OPEN(icon, registry, prog_id->get(), "DefaultIcon", "create DefaultIcon");
  // ",0" selects the first icon resource in the exe.
  NERITH_STEP(registry.reg_set_string(icon->get(), "", exe_text + ",0"), "set icon");
  NERITH_OPEN(command, registry, prog_id->get(), "shell\\open\\command", "create command key");
  // Both the exe and %1 are quoted so that paths with spaces reach the program as one argument
  // each.
  NERITH_STEP(registry.reg_set_string(command->get(), "", "\"" + exe_text + "\" \"%1\""),
              "set command");

  // Stops at the first extension that fails; extensions registered before it stay registered.
  for (std::string_view extension : MARKDOWN_EXTENSIONS) {
    Status registered = register_extension(registry, extension);
    if (!registered) return registered;
  }

  NERITH_OPEN(capabilities, registry, REG_CURRENT_USER, kCapabilitiesPath, "create Capabilities");
  NERITH_STEP(
      registry.reg_set_string(capabilities->get(), "ApplicationName", "Nerith - Markdown Reader"),
      "set ApplicationName");
  NERITH_STEP(registry.reg_set_string(capabilities->get(), "ApplicationDescription",
                                      "A clean, fast Markdown reader for Windows"),
              "set ApplicationDescription");
  // Maps each extension to the same ProgID that the per-extension keys use.
  NERITH_OPEN(associations, registry, capabilities->get(), "FileAssociations",
              "create FileAssociations");
  for (std::string_view extension : MARKDOWN_EXTENSIONS)
    NERITH_STEP(registry.reg_set_string(associations->get(), extension, MARKDOWN_PROG_ID),
                for_extension("set FileAssociation", extension));
  // Lists the Capabilities key by its path, which is how the desktop finds the entries above.
  NERITH_OPEN(registered_apps, registry, REG_CURRENT_USER, "Software\\RegisteredApplications",
              "create RegisteredApplications");
  NERITH_STEP(registry.reg_set_string(registered_apps->get(), "Nerith", kCapabilitiesPath),
              "set RegisteredApplications");

  // Runs only after every write has succeeded; its status becomes the command's result.
  return notify(exe_text);
}

// The App argument is not used; the registration goes into the current user's registry and is
// announced through the shell notifier.
Status open_default_apps_settings(shell::App&) {
  auto registry = shell::open_user_registry();
  return register_default_app(*registry, shell::notify_association_changed);
}

}  // namespace nerith::commands
