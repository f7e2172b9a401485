// The check of every page call: facility commands against the tables, application commands past
// them, and what the caller gets back when a call is refused or nobody handles it.
#include <gtest/gtest.h>

#include "shell/acl.h"
#include "support/test_app.h"

namespace nerith::shell {
namespace {

using nerith::testing::make_call;

// One row of the table-driven check: its test name, the "facility|command" key, the caller's
// window label and locality, and the outcome.
struct CheckRow {
  const char* name;
  const char* command;
  CallOrigin origin;
  const char* expected;  // "allowed" or the refusal text
};

// Lets gtest print a row by its name in failure output and test listings.
void PrintTo(const CheckRow& row, std::ostream* os) { *os << row.name; }

class FacilityCallCheck : public ::testing::TestWithParam<CheckRow> {};

TEST_P(FacilityCallCheck, FollowsTheTables) {
  const auto tables = resolved_capability_tables();
  const auto& row = GetParam();
  auto checked = check_facility_call(tables, row.command, row.origin);
  // Folds the result into one string, so an allowed call and a refusal are checked with one
  // expectation.
  EXPECT_EQ(checked ? std::string("allowed") : checked.error(), row.expected);
  if (checked) {
    // An allowed check yields the matching grants, and the resolved tables hold one per key.
    EXPECT_EQ(checked->size(), 1u);
  }
}

// Label "main" from a local page, the only origin the resolved grants admit.
const CallOrigin kMain{"main", true};

// Rows cover granted commands, another label, a label differing only in case, a non-local page,
// commands the grant leaves out, an unknown facility and an empty command name. Each refusal text
// names the full key.
INSTANTIATE_TEST_SUITE_P(
    Table, FacilityCallCheck,
    ::testing::Values(
        CheckRow{"StoreLoadFromMain", "store|load", kMain, "allowed"},
        CheckRow{"StoreSaveFromMain", "store|save", kMain, "allowed"},
        CheckRow{"EventListenFromMain", "event|listen", kMain, "allowed"},
        CheckRow{"OpenUrlFromMain", "opener|open_url", kMain, "allowed"},
        CheckRow{"VersionFromMain", "app|version", kMain, "allowed"},
        CheckRow{"PathDirnameFromMain", "path|dirname", kMain, "allowed"},
        CheckRow{"AnotherWindowLabel", "store|load", CallOrigin{"settings", true},
                 "Command store|load not allowed by ACL"},
        CheckRow{"LabelDiffersInCase", "store|load", CallOrigin{"Main", true},
                 "Command store|load not allowed by ACL"},
        CheckRow{"NonLocalPage", "store|load", CallOrigin{"main", false},
                 "Command store|load not allowed by ACL"},
        CheckRow{"WindowClose", "window|close", kMain, "Command window|close not allowed by ACL"},
        CheckRow{"DialogConfirm", "dialog|confirm", kMain,
                 "Command dialog|confirm not allowed by ACL"},
        CheckRow{"UnknownFacility", "nope|load", kMain, "Command nope|load not allowed by ACL"},
        CheckRow{"EmptyCommand", "store|", kMain, "Command store| not allowed by ACL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FacilityCallCheck, RefusesADeniedNameEvenWhenItIsAlsoAllowed) {
  auto tables = resolved_capability_tables();
  // Copies the grant into the denied table, so the key is both allowed and denied; the denial
  // still refuses the call.
  tables.denied_commands["store|save"] = tables.allowed_commands.at("store|save");
  EXPECT_EQ(check_facility_call(tables, "store|save", kMain).error(),
            "Command store|save not allowed by ACL");
}

TEST(FacilityCallCheck, RetainsOnlyTheGrantsThatMatch) {
  auto tables = resolved_capability_tables();
  auto& grants = tables.allowed_commands.at("store|get");
  // Of the three added grants, only "ma*" matches: "other" names another label, and the one with
  // local false does not match this local caller. That leaves two, in table order: the resolved
  // grant, then "ma*".
  grants.push_back(CommandGrant{{"other"}, {}, true, std::nullopt});
  grants.push_back(CommandGrant{{"ma*"}, {}, true, std::nullopt});
  grants.push_back(CommandGrant{{"main"}, {}, false, std::nullopt});
  auto checked = check_facility_call(tables, "store|get", kMain);
  ASSERT_TRUE(checked);
  ASSERT_EQ(checked->size(), 2u);
  EXPECT_EQ((*checked)[1]->window_patterns, std::vector<std::string>{"ma*"});
}

// One wildcard case: pattern, text and whether the whole text matches.
struct PatternRow {
  const char* name;
  const char* pattern;
  const char* text;
  bool matches;
};

void PrintTo(const PatternRow& row, std::ostream* os) { *os << row.name; }

class WildcardPattern : public ::testing::TestWithParam<PatternRow> {};

TEST_P(WildcardPattern, Matches) {
  const auto& row = GetParam();
  EXPECT_EQ(wildcard_match(row.pattern, row.text), row.matches);
}

// Matching covers the whole text and is case-sensitive; '*' takes any run of characters, including
// none and including slashes.
INSTANTIATE_TEST_SUITE_P(
    Table, WildcardPattern,
    ::testing::Values(PatternRow{"PlainLabel", "main", "main", true},
                      PatternRow{"PlainLabelIsWhole", "main", "main2", false},
                      PatternRow{"PlainLabelPrefix", "main", "mai", false},
                      PatternRow{"CaseSensitive", "main", "MAIN", false},
                      PatternRow{"StarTakesSlashes", "https://*", "https://a.example/b/c?d", true},
                      PatternRow{"StarTakesNothing", "https://*", "https://", true},
                      PatternRow{"OtherScheme", "https://*", "ftp://a.example", false},
                      PatternRow{"StarInside", "a*c", "abbbc", true},
                      PatternRow{"StarInsideNeedsEnd", "a*c", "abbbcd", false},
                      PatternRow{"TwoStars", "*-*", "x-y-z", true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- through route_call --------------------------------------------------------------------------

struct Recorder {
  // Shared by the probe's handlers and the test, so the test sees which handler ran and with which
  // command.
  std::vector<std::string> handled;
};

// An App whose store facility and command dispatcher each record the call and resolve it at once,
// checked against the resolved tables. No other facility is added, so granted names of other
// facilities have no handler.
std::unique_ptr<App> app_with_probe(std::shared_ptr<Recorder> recorder) {
  auto builder = app_builder_new();
  add_facility(builder, Facility{"store", nullptr,
                                 [recorder](App&, const std::string& command, Invocation& call) {
                                   // The facility is handed the command without its "store|"
                                   // prefix, as the expected "get" shows.
                                   recorder->handled.push_back(command);
                                   call.resolve("handled");
                                   return true;
                                 }});
  set_command_dispatcher(builder, [recorder](App&, Invocation& call) {
    // The dispatcher's records are prefixed so they can be told apart from the facility's.
    recorder->handled.push_back("dispatcher:" + call.command());
    call.resolve("dispatched");
    return true;
  });
  AppContext context;
  context.capabilities = resolved_capability_tables();
  return std::make_unique<App>(std::move(context), std::move(builder));
}

// Sends one call with an empty object as its arguments and waits for its answer. A value is
// rendered as "ok:" plus its JSON, and an error as "err:" plus its text.
std::string route(App& app, const std::string& command, const CallOrigin& origin) {
  auto pending = make_call(command, Json::object());
  route_call(app, std::move(pending.call), origin);
  auto answer = pending.answer.get();
  return answer ? "ok:" + answer->dump() : "err:" + answer.error();
}

TEST(RouteCall, CallsTheFacilityOnlyWhenTheCheckPasses) {
  auto recorder = std::make_shared<Recorder>();
  auto app = app_with_probe(recorder);
  EXPECT_EQ(route(*app, "store|get", kMain), "ok:\"handled\"");
  EXPECT_EQ(route(*app, "store|get", CallOrigin{"other", true}),
            "err:Command store|get not allowed by ACL");
  EXPECT_EQ(route(*app, "store|get", CallOrigin{"main", false}),
            "err:Command store|get not allowed by ACL");
  EXPECT_EQ(route(*app, "store|drop", kMain), "err:Command store|drop not allowed by ACL");
  // Only the first call reached the facility; the refused calls, including the ungranted
  // store|drop, left no record.
  EXPECT_EQ(recorder->handled, std::vector<std::string>{"get"});
}

// These names pass the check, but no facility in the probe handles them, so the error names only
// the part after the '|'.
TEST(RouteCall, AnswersAGrantedNameThatNoFacilityHandlesWithTheCommandsOwnName) {
  auto app = app_with_probe(std::make_shared<Recorder>());
  EXPECT_EQ(route(*app, "app|shell_version", kMain), "err:Command shell_version not found");
  EXPECT_EQ(route(*app, "tray|new", kMain), "err:Command new not found");
}

TEST(RouteCall, PassesApplicationCommandsToTheDispatcherWithoutTheTables) {
  auto recorder = std::make_shared<Recorder>();
  auto app = app_with_probe(recorder);
  // No key of the tables names an application command; they reach the dispatcher all the same.
  EXPECT_EQ(route(*app, "read_file", kMain), "ok:\"dispatched\"");
  // The dispatcher sees the command exactly as sent, with no prefix to strip.
  EXPECT_EQ(recorder->handled, std::vector<std::string>{"dispatcher:read_file"});
}

}  // namespace
}  // namespace nerith::shell
