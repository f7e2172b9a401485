#pragma once
// One request under the page scheme or the local-file scheme, answered whichever web view asked.
// A host hands over the request's scheme, host and still-encoded path, sends the answer with its
// status, MIME type and response_headers(), and streams `stream_file` itself when it is set.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/app_context.h"
#include "shell/asset_server.h"
#include "shell/result.h"

namespace nerith::shell {

// The answer, or why the request is refused outright (a host other than localhost, a scheme that
// is not ours): the host fails the request instead of answering it.
Result<ServedFile> answer_scheme_request(const AppContext& context, std::string_view scheme,
                                         std::string_view host, std::string_view path);

// Every header the response carries: the served ones, then the shell's own.
std::vector<std::pair<std::string, std::string>> response_headers(const ServedFile& served);

// The answer instead of a file to stream that could not be opened after all.
ServedFile unreadable_file();

}  // namespace nerith::shell
