#include "shell/asset_server.h"

#include <array>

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

bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

// The page's policy: the configured text with the script hashes appended to script-src.
std::string page_policy(const AppContext& context, std::string_view key) {
  std::vector<std::string_view> hashes;
  if (context.assets) {
    for (auto h : context.assets->script_hashes) hashes.push_back(h);
    if (const auto* page = context.assets->find_page_hashes(key))
      for (auto h : page->hashes) hashes.push_back(h);
  }
  std::string policy = context.config.content_security_policy;
  if (hashes.empty() || !context.config.csp_modification_allowed) return policy;

  std::string extra;
  for (auto h : hashes) {
    extra += ' ';
    extra += h;
  }
  const std::string directive = "script-src";
  auto start = policy.find(directive);
  if (start == std::string::npos) {
    return policy + "; script-src 'self'" + extra;
  }
  auto end = policy.find(';', start);
  if (end == std::string::npos) end = policy.size();
  std::string sources = policy.substr(start, end - start);
  if (sources.find("'self'") == std::string::npos) sources += " 'self'";
  sources += extra;
  return policy.substr(0, start) + sources + policy.substr(end);
}

}  // namespace

ServedFile serve_page_file(const AppContext& context, std::string_view request_path) {
  std::string path = percent_decode(request_path).value_or(std::string(request_path));
  if (path.ends_with('/')) path.pop_back();
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";

  ServedFile served;
  const EmbeddedAsset* asset = nullptr;
  std::string key;
  if (context.assets) {
    for (const std::string& candidate :
         {"/" + path, "/" + path + ".html", "/" + path + "/index.html", std::string("/index.html")}) {
      if ((asset = context.assets->find(candidate))) {
        key = candidate;
        break;
      }
    }
  }
  if (!asset || !decompress_asset(*asset, served.body)) {
    served.status = 404;
    served.mime_type = "text/plain";
    served.body = "not found";
    return served;
  }
  served.mime_type = std::string(mime_for(key));
  if (ends_with(key, ".html"))
    served.headers.emplace_back("Content-Security-Policy", page_policy(context, key));
  return served;
}

}  // namespace nerith::shell
