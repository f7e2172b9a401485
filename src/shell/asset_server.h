#pragma once
// What the page scheme and the local-file scheme answer: platform-neutral, so it is testable
// without a web view.

#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.h"

namespace nerith::shell {

struct ServedFile {
  int status = 200;
  std::string mime_type;
  std::string body;
  // When set, the body is this file's whole content instead, read by the platform as the web view
  // consumes it, so that a large video is never held in memory whole. The path's UTF-8 text.
  std::string stream_file;
  // (name, value) response headers, e.g. Content-Security-Policy on HTML pages.
  std::vector<std::pair<std::string, std::string>> headers;
};

// A request under the page scheme (nerith://localhost/<path>), path still percent-encoded.
ServedFile serve_page_file(const AppContext& context, std::string_view request_path);

// A request under the local-file scheme (asset://localhost/<percent-encoded absolute path>).
ServedFile serve_local_file(std::string_view request_path);

}  // namespace nerith::shell
