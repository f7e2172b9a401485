#pragma once
// The page's own origin and the one navigation a window makes. A host registers the two schemes
// named here, loads first_load_address(config) once, asks the gate about every navigation its
// web view proposes, and asks is_app_page about the address a call came from.

#include <optional>
#include <string>
#include <string_view>

#include "context/app_context.h"

namespace nerith::shell {

inline constexpr std::string_view kPageScheme = "nerith";
inline constexpr std::string_view kLocalFileScheme = "asset";
inline constexpr std::string_view kPageOrigin = "nerith://localhost/";
// The only host either scheme answers.
inline constexpr std::string_view kSchemeHost = "localhost";

// True when `uri` is an address of the application's own page.
bool is_app_page(std::string_view uri);

// The address the shell loads a window's page from.
std::string first_load_address(const WindowConfig& config);

// The shell's own first load of the page is the one navigation a view makes. Whatever asks for
// another (a document's refresh tag, a link or form the page did not handle, a script, a reload),
// even to the app's own origin, is refused: a new load of the page would drop every open tab.
class FirstLoadGate {
 public:
  FirstLoadGate() = default;
  explicit FirstLoadGate(std::string address) : pending_(std::move(address)) {}

  // True once, for the first-load address itself; false for everything after and else.
  bool allow(std::string_view uri);

 private:
  std::optional<std::string> pending_;
};

}  // namespace nerith::shell
