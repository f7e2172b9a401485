// Application information, URL opener, shell open, dialog message and events, through the same
// route a page call takes.
#include <gtest/gtest.h>

#include "facility_fixture.h"

namespace nerith::testing {
namespace {

// One table row: the gtest case name, the command, its arguments as JSON text parsed when the row
// runs, and the expected answer in answer_text form.
struct CallRow {
  const char* name;
  const char* command;
  const char* args;
  const char* expected;
};

// gtest finds this overload by argument-dependent lookup and prints only the row's name in failure
// output.
void PrintTo(const CallRow& row, std::ostream* os) { *os << row.name; }

class FacilityAnswers : public ::testing::TestWithParam<CallRow> {};

// Each row builds a fresh app, so listeners or other state from one row never reach the next.
TEST_P(FacilityAnswers, AreAsExpected) {
  auto app = make_facility_app();
  const auto& row = GetParam();
  // Arguments are kept as text in the table and parsed here, so each row can carry an object
  // literal.
  EXPECT_EQ(answer_text(call(*app, row.command, Json::parse(row.args))), row.expected);
}

// The rows show the layers a call passes through. A command missing from a plugin answers "not
// found" with the bare command name. The opener's path commands report the platform. A missing key
// names both the key and the command. dialog|confirm is stopped by the capability table. The fs
// plugin answers no command at all. Event names may hold only the listed characters, so a space or
// an empty name is refused. The last argument names each generated case after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, FacilityAnswers,
    ::testing::Values(
        CallRow{"Version", "app|version", "{}", "ok:\"0.5.9\""},
        CallRow{"Name", "app|name", "{}", "ok:\"Nerith Lite\""},
        CallRow{"Identifier", "app|identifier", "{}", "ok:\"io.tarnhold.nerith\""},
        CallRow{"ShellVersionIsNotHandled", "app|shell_version", "{}",
                "err:Command shell_version not found"},
        CallRow{"OpenPath", "opener|open_path", R"({"path": "/tmp"})",
                "err:open_path is not available on this platform"},
        CallRow{"RevealItem", "opener|reveal_item_in_dir", R"({"paths": ["/tmp"]})",
                "err:reveal_item_in_dir is not available on this platform"},
        CallRow{"OpenUrlWithoutUrl", "opener|open_url", "{}",
                "err:invalid args `url` for command `opener|open_url`: command opener|open_url "
                "missing required key url"},
        CallRow{"Confirm", "dialog|confirm", R"({"message": "sure?"})",
                "err:Command dialog|confirm not allowed by ACL"},
        CallRow{"FileSystemHasNoCommands", "fs|exists", R"({"path": "/"})",
                "err:Command exists not found"},
        CallRow{"ListenBadName", "event|listen", R"({"event": "file drop"})",
                "err:invalid event name file drop: only letters, digits, \"-\", \"/\", \":\" and "
                "\"_\" are allowed"},
        CallRow{"ListenEmptyName", "event|listen", R"({"event": ""})",
                "err:invalid event name : only letters, digits, \"-\", \"/\", \":\" and \"_\" are "
                "allowed"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- URL opener and shell open
// ---------------------------------------------------------------------

struct OpenRow {
  const char* name;
  const char* command;  // opener|open_url (argument url) or shell|open (argument path)
  // Sent as the url or the path argument, depending on the command. It is also the exact text
  // expected in the desktop's record or in the refusal message.
  const char* address;
  // True when the rule should hand the address to the desktop. False rows expect a refusal and
  // nothing launched.
  bool opened;
};

// Prints just the row name in failure output, like the CallRow printer.
void PrintTo(const OpenRow& row, std::ostream* os) { *os << row.name; }

// A function-local static is built once, so the pointer stays valid while gtest holds it in the
// OpenRow values. It is a 20-character https prefix plus 100000 letters, 100020 characters in all.
const char* very_long_address() {
  static const std::string address = "https://example.org/" + std::string(100000, 'a');
  return address.c_str();
}

class OpenAddress : public ::testing::TestWithParam<OpenRow> {};

// Each row gets its own recording desktop, so opened holds only what this one call launched.
TEST_P(OpenAddress, OpensOnlyWhatTheRuleAdmits) {
  auto desktop = std::make_shared<RecordingDesktop>();
  auto app = make_facility_app(desktop);
  const auto& row = GetParam();
  // Chooses the argument key: opener|open_url takes url, and the other command in the table,
  // shell|open, takes path.
  const bool opener = std::string(row.command) == "opener|open_url";
  auto answer = call(*app, row.command, {{opener ? "url" : "path", row.address}});
  // An admitted address must reach the desktop exactly once and unchanged. A refused one must
  // launch nothing, and its message says url or path to match the command.
  if (row.opened) {
    EXPECT_EQ(answer_text(answer), "ok:null");
    EXPECT_EQ(desktop->opened, std::vector<std::string>{row.address});
  } else {
    EXPECT_EQ(answer_text(answer),
              std::string("err:Not allowed to open ") + (opener ? "url " : "path ") + row.address);
    EXPECT_TRUE(desktop->opened.empty());
  }
}

// Both commands admit https, mailto and tel, and http is tried only through the opener. Schemes
// match case-sensitively, so an upper-case scheme is refused. The shell rule also checks shape. A
// word character must follow the scheme. A single short word is not enough. A line break is
// refused. tel:12 shows that two word characters already pass.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenAddress,
    ::testing::Values(
        OpenRow{"OpenerHttps", "opener|open_url", "https://example.org/a/b?c=d#e", true},
        OpenRow{"OpenerHttp", "opener|open_url", "http://example.org", true},
        OpenRow{"OpenerMailto", "opener|open_url", "mailto:someone@example.org", true},
        OpenRow{"OpenerTel", "opener|open_url", "tel:+123456", true},
        OpenRow{"OpenerFtp", "opener|open_url", "ftp://example.org/file", false},
        OpenRow{"OpenerFile", "opener|open_url", "file:///etc/passwd", false},
        OpenRow{"OpenerUpperCaseScheme", "opener|open_url", "HTTPS://example.org", false},
        OpenRow{"OpenerJavascript", "opener|open_url", "javascript:alert(1)", false},
        OpenRow{"ShellHttps", "shell|open", "https://example.org/x", true},
        OpenRow{"ShellMailto", "shell|open", "mailto:a@b.org", true},
        OpenRow{"ShellTel", "shell|open", "tel:12345", true},
        OpenRow{"ShellNeedsAWordAfterTheScheme", "shell|open", "https://.example.org", false},
        OpenRow{"ShellNeedsMoreThanTheWord", "shell|open", "https://a", false},
        OpenRow{"ShellFtp", "shell|open", "ftp://example.org/x", false},
        OpenRow{"ShellLocalPath", "shell|open", "/usr/bin/xterm", false},
        OpenRow{"ShellFileUrl", "shell|open", "file:///etc/passwd", false},
        OpenRow{"ShellWordThenLineBreak", "shell|open", "https://a\nb", false},
        OpenRow{"ShellTwoWordCharacters", "shell|open", "tel:12", true},
        // A link of this length once overflowed the main thread's stack in the rule's check.
        OpenRow{"ShellVeryLongAddress", "shell|open", very_long_address(), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The recording desktop still records the launch, then reports its error through the done
// callback. The facility answers with that error prefixed by "open url: ".
TEST(OpenAddress, PassesOnTheLaunchersFailure) {
  auto desktop = std::make_shared<RecordingDesktop>();
  desktop->launch_error = "no program for https";
  auto app = make_facility_app(desktop);
  EXPECT_EQ(answer_text(call(*app, "opener|open_url", {{"url", "https://example.org"}})),
            "err:open url: no program for https");
}

// --- dialog
// ------------------------------------------------------------------------------------------

TEST(DialogMessage, ShowsABoxWithTheAppsNameAndAnswersAtOnce) {
  auto desktop = std::make_shared<RecordingDesktop>();
  auto app = make_facility_app(desktop);
  // The message carries markup and a format specifier. The facility answers ok at once, and the
  // desktop gets the text exactly as sent.
  EXPECT_EQ(answer_text(call(*app, "dialog|message", {{"message", "Hello <b>&</b> %s"}})),
            "ok:null");
  ASSERT_EQ(desktop->messages.size(), 1u);
  // The box title is the app's configured name, the same text app|name answers in the table above.
  EXPECT_EQ(desktop->messages[0].title, "Nerith Lite");
  EXPECT_EQ(desktop->messages[0].message, "Hello <b>&</b> %s");
}

// --- events
// ------------------------------------------------------------------------------------------

TEST(Events, ListenGivesFreshIdsAndUnlistenTakesThemBack) {
  auto app = make_facility_app();
  // A target is an object with a kind, and a Window target also carries a label.
  auto first =
      call(*app, "event|listen", {{"event", "file-changed"}, {"target", {{"kind", "Any"}}}});
  auto second = call(*app, "event|listen",
                     {{"event", "file-drop"}, {"target", {{"kind", "Window"}, {"label", "main"}}}});
  ASSERT_TRUE(first.ok() && second.ok());
  // The two ids are compared as JSON values and must differ.
  EXPECT_NE(*first, *second);
  // Unlisten takes the event name together with the id that listen returned.
  EXPECT_EQ(
      answer_text(call(*app, "event|unlisten", {{"event", "file-changed"}, {"eventId", *first}})),
      "ok:null");
}

TEST(Events, EmitReachesEveryWindowAndEmitToOnlyItsTarget) {
  auto app = make_facility_app();
  auto main = std::make_shared<RecordingWindow>("main");
  auto other = std::make_shared<RecordingWindow>("other");
  app->add_window(main);
  app->add_window(other);

  // An emit without a target goes to every added window.
  EXPECT_EQ(answer_text(call(*app, "event|emit", {{"event", "greeting"}, {"payload", {{"n", 1}}}})),
            "ok:null");
  EXPECT_EQ(answer_text(call(*app, "event|emit_to",
                             {{"target", {{"kind", "Window"}, {"label", "main"}}},
                              {"event", "only-main"},
                              {"payload", "x"}})),
            "ok:null");
  // A bare string target is taken as a window label. With no payload, the window receives null.
  EXPECT_EQ(
      answer_text(call(*app, "event|emit_to", {{"target", "other"}, {"event", "only-other"}})),
      "ok:null");
  // A label with no window still answers ok. Nothing is delivered, so each count below stays at
  // two.
  EXPECT_EQ(answer_text(call(*app, "event|emit_to", {{"target", "gone"}, {"event", "nobody"}})),
            "ok:null");

  // The answers arrive before delivery does, so the test pumps until each window holds exactly its
  // two events.
  ASSERT_TRUE(
      pump_until([&] { return main->events().size() == 2 && other->events().size() == 2; }));
  using Events = std::vector<std::pair<std::string, std::string>>;
  // Events from one emitter arrive in the order they were sent.
  EXPECT_EQ(main->events(), (Events{{"greeting", R"({"n":1})"}, {"only-main", "\"x\""}}));
  // Payloads arrive as JSON text: an object, a string with its quotes, and null when no payload
  // was given.
  EXPECT_EQ(other->events(), (Events{{"greeting", R"({"n":1})"}, {"only-other", "null"}}));
}

}  // namespace
}  // namespace nerith::testing
