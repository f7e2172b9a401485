// The one navigation a window makes, and which addresses are the application's own page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/page_origin.h"

namespace nerith::shell {
namespace {

TEST(FirstLoadAddress, IsTheConfiguredPageUnderThePageOrigin) {
  WindowConfig config;
  config.url = "index.html";
  EXPECT_EQ(first_load_address(config), "nerith://localhost/index.html");
}

struct GateRow {
  const char* name;
  std::vector<std::string> proposed;  // in order
  // allowed[i] is the gate's answer for proposed[i].
  std::vector<bool> allowed;
};

void PrintTo(const GateRow& row, std::ostream* out) { *out << row.name; }

class NavigationGate : public ::testing::TestWithParam<GateRow> {};

// A fresh gate per row, fed each address in order. The rows show it accepts only the exact address
// it was built with, once, even after refusing others first.
TEST_P(NavigationGate, LetsTheViewGoOnlyToItsFirstLoadAndOnlyOnce) {
  FirstLoadGate gate("nerith://localhost/index.html");
  std::vector<bool> allowed;
  for (const auto& uri : GetParam().proposed) allowed.push_back(gate.allow(uri));
  EXPECT_EQ(allowed, GetParam().allowed);
}

// "PrefixOfTheAddress" shows a proper prefix is refused, so the match is exact, not by prefix.
INSTANTIATE_TEST_SUITE_P(
    Table, NavigationGate,
    ::testing::Values(GateRow{"FirstLoad", {"nerith://localhost/index.html"}, {true}},
                      GateRow{"ReloadOfThePage",
                              {"nerith://localhost/index.html", "nerith://localhost/index.html"},
                              {true, false}},
                      GateRow{"AnotherOriginFirst",
                              {"https://example.com/", "nerith://localhost/index.html"},
                              {false, true}},
                      GateRow{"OwnOriginOtherPath",
                              {"nerith://localhost/index.html", "nerith://localhost/other.html"},
                              {true, false}},
                      GateRow{"PrefixOfTheAddress", {"nerith://localhost/"}, {false}},
                      GateRow{"LocalFileAfterwards",
                              {"nerith://localhost/index.html", "asset://localhost/home/a.png"},
                              {true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// A gate built with no address refuses its own page and the empty string alike.
TEST(NavigationGate, WithoutAFirstLoadRefusesEverything) {
  FirstLoadGate gate;
  EXPECT_FALSE(gate.allow("nerith://localhost/index.html"));
  EXPECT_FALSE(gate.allow(""));
}

// The origin needs its trailing slash and exact host; a fragment is allowed, while another host,
// scheme or an upper-case scheme is not.
TEST(AppPage, IsOnlyThePageOrigin) {
  EXPECT_TRUE(is_app_page("nerith://localhost/"));
  EXPECT_TRUE(is_app_page("nerith://localhost/index.html#top"));
  for (const char* other : {"", "nerith://localhost", "nerith://localhostx/", "nerith://other/",
                            "asset://localhost/", "https://localhost/", "NERITH://localhost/"})
    EXPECT_FALSE(is_app_page(other)) << other;
}

}  // namespace
}  // namespace nerith::shell
