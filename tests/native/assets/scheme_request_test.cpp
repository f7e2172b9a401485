// A web view's request under one of the shell's schemes, as any host hands it over: which server
// answers it, what is refused before any server sees it, and the headers every answer carries.

#include "shell/scheme_request.h"

#include <gtest/gtest.h>

#include "asset_fixture.h"

namespace nerith::testing {
namespace {

struct SchemeRow {
  const char* name;
  std::string scheme, host, path;
  std::string outcome;  // "<status> <mime type>" or "refused: <why>"
};

void PrintTo(const SchemeRow& row, std::ostream* out) { *out << row.name; }

class SchemeRequest : public ::testing::TestWithParam<SchemeRow> {};

TEST_P(SchemeRequest, IsAnsweredByItsSchemesServerOrRefused) {
  AppContext context;
  context.assets = &fixture_table().table();
  const SchemeRow& row = GetParam();
  auto answer = shell::answer_scheme_request(context, row.scheme, row.host, row.path);
  EXPECT_EQ(answer ? std::to_string(answer->status) + " " + answer->mime_type
                   : "refused: " + answer.error(),
            row.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemeRequest,
    ::testing::Values(
        SchemeRow{"Page", "nerith", "localhost", "/assets/a.js", "200 text/javascript"},
        SchemeRow{"PageFallback", "nerith", "localhost", "/no/such", "200 text/html"},
        // The local-file server's own refusal of a relative path: the request reached it.
        SchemeRow{"LocalFile", "asset", "localhost", "/relative.png", "400 text/plain"},
        SchemeRow{"PageOnAnotherHost", "nerith", "example.com", "/", "refused: unknown host"},
        SchemeRow{"LocalFileOnAnotherHost", "asset", "example.com", "/a.png",
                  "refused: unknown host"},
        SchemeRow{"NoHost", "nerith", "", "/", "refused: unknown host"},
        SchemeRow{"OtherScheme", "file", "localhost", "/etc/passwd", "refused: unknown scheme"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResponseHeaders, AreTheServedOnesThenNoCaching) {
  shell::ServedFile served;
  served.headers = {{"Content-Security-Policy", "default-src 'self'"}};
  using Headers = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(
      shell::response_headers(served),
      (Headers{{"Content-Security-Policy", "default-src 'self'"}, {"Cache-Control", "no-store"}}));
  EXPECT_EQ(shell::response_headers(shell::ServedFile{}), (Headers{{"Cache-Control", "no-store"}}));
}

}  // namespace
}  // namespace nerith::testing
