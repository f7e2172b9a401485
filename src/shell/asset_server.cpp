#include "shell/asset_server.h"

#include <algorithm>
#include <array>
#include <span>

#include "shell/uri_text.h"

namespace nerith::shell {
namespace {

struct MimeRow {
  std::string_view extension;
  std::string_view mime;
};

constexpr std::array<MimeRow, 14> kMimeTypes = {{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".wasm", "application/wasm"},
    {".txt", "text/plain"},
    {".map", "application/json"},
}};

std::string_view mime_for(std::string_view path) {
  for (const auto& row : kMimeTypes)
    if (path.ends_with(row.extension)) return row.mime;
  return "application/octet-stream";
}

constexpr std::string_view kSpaces = " \t";

// True when `sources` (space-separated) holds `source` as one whole source.
bool has_source(std::string_view sources, std::string_view source) {
  while (!sources.empty()) {
    auto start = sources.find_first_not_of(kSpaces);
    if (start == std::string_view::npos) return false;
    sources.remove_prefix(start);
    auto end = std::min(sources.find_first_of(kSpaces), sources.size());
    if (sources.substr(0, end) == source) return true;
    sources.remove_prefix(end);
  }
  return false;
}

// The configured policy with `hashes` appended to script-src after its configured sources
// ("'self'" first when the directive lacked it); every other directive is left as written.
std::string add_script_hashes(const std::string& policy, std::span<const std::string_view> hashes) {
  std::string appended;
  for (auto h : hashes) (appended += ' ') += h;

  for (size_t begin = 0; begin <= policy.size();) {
    size_t end = std::min(policy.find(';', begin), policy.size());
    std::string_view directive(policy.data() + begin, end - begin);
    auto first = directive.find_first_not_of(kSpaces);
    if (first != std::string_view::npos) {
      auto last = directive.find_last_not_of(kSpaces) + 1;
      std::string_view text = directive.substr(first, last - first);
      auto name_end = std::min(text.find_first_of(kSpaces), text.size());
      if (text.substr(0, name_end) == "script-src") {
        std::string sources(text);
        if (!has_source(text.substr(name_end), "'self'")) sources += " 'self'";
        sources += appended;
        return policy.substr(0, begin + first) + sources + policy.substr(begin + last);
      }
    }
    begin = end + 1;
  }
  return policy + (policy.empty() ? "" : "; ") + "script-src 'self'" + appended;
}

// The policy sent with an HTML page: the table-wide script hashes and the page's own.
std::string page_policy(const AppContext& context, std::string_view key) {
  const std::string& configured = context.config.content_security_policy;
  if (!context.config.csp_modification_allowed || !context.assets) return configured;
  std::vector<std::string_view> hashes(context.assets->script_hashes.begin(),
                                       context.assets->script_hashes.end());
  if (const auto* page = context.assets->find_page_hashes(key))
    hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  // Nothing to announce: the page receives the configured text unchanged.
  if (hashes.empty()) return configured;
  return add_script_hashes(configured, hashes);
}

ServedFile plain_text(int status, std::string body) {
  ServedFile served;
  served.status = status;
  served.mime_type = "text/plain";
  served.body = std::move(body);
  return served;
}

}  // namespace

ServedFile serve_page_file(const AppContext& context, std::string_view request_path) {
  std::string path = percent_decode(request_path).value_or(std::string(request_path));
  if (path.ends_with('/')) path.pop_back();
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";

  if (!context.assets) return plain_text(404, "not found");
  // The exact path, then "<path>.html", "<path>/index.html" and finally the page itself, so that
  // every address of the page's origin shows the page.
  const std::array<std::string, 4> candidates = {"/" + path, "/" + path + ".html",
                                                 "/" + path + "/index.html", "/index.html"};
  for (const std::string& key : candidates) {
    const EmbeddedAsset* asset = context.assets->find(key);
    if (!asset) continue;
    ServedFile served;
    if (!decompress_asset(*asset, served.body)) return plain_text(500, "damaged asset " + key);
    served.mime_type = std::string(mime_for(key));
    if (key.ends_with(".html"))
      served.headers.emplace_back("Content-Security-Policy", page_policy(context, key));
    return served;
  }
  return plain_text(404, "not found");
}

}  // namespace nerith::shell
