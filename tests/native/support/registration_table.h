#pragma once
// The whole registration of the program as the Markdown handler, as the current user's keys
// hold it after a run on a clean profile: every key by its full path, parents included, with
// its values ({"type": "REG_SZ", "data": ...} or {"type": "REG_NONE"}).

#include <nlohmann/json.hpp>
#include <string>

namespace nerith::testing {

inline nlohmann::json sz(const std::string& data) { return {{"type", "REG_SZ"}, {"data", data}}; }
inline const nlohmann::json kNone = {{"type", "REG_NONE"}};

inline nlohmann::json extension_keys(nlohmann::json keys, const std::string& ext) {
  keys["Software\\Classes\\" + ext] = {{"", sz("Nerith.Markdown")}};
  keys["Software\\Classes\\" + ext + "\\OpenWithProgids"] = {{"Nerith.Markdown", kNone}};
  return keys;
}

inline nlohmann::json full_registration(const std::string& exe) {
  nlohmann::json keys = {
      {"Software", nlohmann::json::object()},
      {"Software\\Classes", nlohmann::json::object()},
      {"Software\\Classes\\Nerith.Markdown",
       {{"", sz("Markdown Document")}, {"FriendlyTypeName", sz("Markdown Document")}}},
      {"Software\\Classes\\Nerith.Markdown\\DefaultIcon", {{"", sz(exe + ",0")}}},
      {"Software\\Classes\\Nerith.Markdown\\shell", nlohmann::json::object()},
      {"Software\\Classes\\Nerith.Markdown\\shell\\open", nlohmann::json::object()},
      {"Software\\Classes\\Nerith.Markdown\\shell\\open\\command",
       {{"", sz("\"" + exe + "\" \"%1\"")}}},
      {"Software\\Nerith", nlohmann::json::object()},
      {"Software\\Nerith\\Capabilities",
       {{"ApplicationName", sz("Nerith - Markdown Reader")},
        {"ApplicationDescription", sz("A clean, fast Markdown reader for Windows")}}},
      {"Software\\Nerith\\Capabilities\\FileAssociations",
       {{".md", sz("Nerith.Markdown")},
        {".mdx", sz("Nerith.Markdown")},
        {".markdown", sz("Nerith.Markdown")}}},
      {"Software\\RegisteredApplications", {{"Nerith", sz("Software\\Nerith\\Capabilities")}}}};
  for (const char* ext : {".md", ".mdx", ".markdown"}) keys = extension_keys(keys, ext);
  return keys;
}

}  // namespace nerith::testing
