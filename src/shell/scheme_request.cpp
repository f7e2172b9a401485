#include "shell/scheme_request.h"

#include "shell/page_origin.h"

namespace nerith::shell {

Result<ServedFile> answer_scheme_request(const AppContext& context, std::string_view scheme,
                                         std::string_view host, std::string_view path) {
  if (host != kSchemeHost) return make_error("unknown host");
  if (scheme == kPageScheme) return serve_page_file(context, path);
  if (scheme == kLocalFileScheme) return serve_local_file(path);
  return make_error("unknown scheme");
}

std::vector<std::pair<std::string, std::string>> response_headers(const ServedFile& served) {
  auto headers = served.headers;
  // The page is the build's own and documents' images change on disk: nothing is kept.
  headers.emplace_back("Cache-Control", "no-store");
  return headers;
}

ServedFile unreadable_file() { return ServedFile{500, "text/plain", "unreadable", {}, {}}; }

}  // namespace nerith::shell
