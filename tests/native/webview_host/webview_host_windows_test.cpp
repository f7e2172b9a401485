// The Windows window host over a stand-in of the web view's runtime (the SDK's own interfaces),
// in real Win32 windows: the schemes, the scripts, the navigation policy, the call channel, the
// events, the drops, the window's size and its end.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "commands/initial_file_state.h"
#include "commands/watch_commands.h"
#include "context/app_context.h"
#include "fake_webview2.h"
#include "lib/startup.h"
#include "shell/embedded_assets.h"
#include "shell/event_loop.h"
#include "shell/page_origin.h"
#include "shell/page_scripts.h"
#include "shell/path_utf8.h"
#include "shell/platform/windows/webview_window_windows.h"
#include "shell/scheme_request.h"
#include "shell/uri_text.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace nerith {
namespace {

using namespace testing::webview2;
using shell::windows_platform::create_webview_window;
using shell::windows_platform::WebViewHost;
using testing::pump_until;

std::unique_ptr<shell::App> make_app() {
  auto context = build_app_context(shell::embedded_asset_table());
  if (!context) return nullptr;
  auto builder = shell::app_builder_new();
  shell::manage_state(builder, std::make_shared<commands::WatcherState>());
  shell::manage_state(builder, std::make_shared<commands::InitialFileState>());
  shell::set_command_dispatcher(builder, dispatch_command);
  return std::make_unique<shell::App>(std::move(*context), std::move(builder));
}

// Builds the app as the program does, from the embedded assets; returns nullptr when the context
// cannot be built, so callers assert on it. The watcher and initial-file states and
// dispatch_command are what the call tests below reach through file_exists and read_file.
RECT client_rect(HWND window) {
  // GetClientRect always reports a rectangle at 0,0, so right and bottom are the client width and
  // height; the rectangle stays zeroed if the call fails.
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

std::wstring window_title(HWND window) {
  // Titles longer than 255 characters come back cut short; the only title checked here is
  // "Nerith".
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// One app with its main window, its web view made by the stand-in and loaded.
class WindowsHost : public ::testing::Test {
 protected:
  // The host is a local, but its failure callback captures this and writes to failures_, which
  // lives as long as the test. The web view comes up asynchronously, so SetUp pumps the loop until
  // a controller exists and it has navigated once; every test can then rely on controller() and
  // webview().
  void SetUp() override {
    shell::mark_main_thread();
    app_ = make_app();
    ASSERT_TRUE(app_);
    environment_ = make_fake<FakeEnvironment>();
    WebViewHost host{fake_factory(environment_, record_), L"C:\\profile\\nerith",
                     [this](const std::string& why) { failures_.push_back(why); }};
    window_ = create_webview_window(*app_, config(), host);
    ASSERT_TRUE(window_);
    ASSERT_TRUE(pump_until([&] {
      return !environment_->controllers.empty() && !webview().navigations.empty();
    })) << "the web view never navigated";
  }

  void TearDown() override {
    // The window is destroyed only if a controller was made and the window still exists, since a
    // test may already have closed it. One more loop turn then lets work posted during the
    // teardown run.
    if (!environment_->controllers.empty() && IsWindow(hwnd())) DestroyWindow(hwnd());
    shell::iterate_main_loop();
  }

  const WindowConfig& config() const { return app_->context().config.windows.front(); }
  FakeController& controller() { return *environment_->controllers.front(); }
  FakeWebView& webview() { return controller().webview(); }
  // The controller's parent is the Win32 window the web view was created in, so every size and
  // title check goes through it.
  HWND hwnd() { return controller().parent; }

  // Raises the page's message and waits for the reply with the message's id.
  std::string call(const std::string& text, const std::string& source = "nerith://localhost/") {
    // Counting the posted messages first means any new post counts as the reply, and the newest
    // one is returned. "no reply" comes back when pump_until gives up, so a missing answer fails
    // the comparison rather than hanging.
    const size_t before = webview().posted.size();
    webview().raise_to(make_fake<FakeMessageArgs>(source, text));
    if (!pump_until([&] { return webview().posted.size() > before; })) return "no reply";
    return webview().posted.back();
  }

  std::unique_ptr<shell::App> app_;
  ComPtr<FakeEnvironment> environment_;
  FactoryRecord record_;
  std::vector<std::string> failures_;
  std::shared_ptr<shell::Window> window_;
};

TEST_F(WindowsHost, StartsTheRuntimeWithItsProfileAndBothSchemes) {
  EXPECT_EQ(record_.calls, 1);
  EXPECT_EQ(record_.user_data_folder, L"C:\\profile\\nerith");
  EXPECT_FALSE(record_.target_version.empty());
  EXPECT_EQ(record_.schemes,
            (std::vector<std::wstring>{L"nerith secure authority",
                                       L"asset secure authority nerith://localhost"}));
  // Two resource filters in this order, one per scheme; any other scheme never reaches the host's
  // handler.
  ASSERT_EQ(webview().filters.size(), 2u);
  EXPECT_EQ(webview().filters[0].first, "nerith:*");
  EXPECT_EQ(webview().filters[1].first, "asset:*");
  EXPECT_TRUE(failures_.empty());
}

TEST_F(WindowsHost, AddsTheBridgeAndThePageScriptsBeforeThePageLoads) {
  // Expected order: the bridge script first, then each page script in the order page_scripts
  // gives. Every one must be registered before navigation, and only one navigation, to the
  // first-load address, may have happened.
  std::vector<std::string> expected{std::string(shell::web_message_bridge_script())};
  for (auto& script : shell::page_scripts(*app_)) expected.push_back(script);
  ASSERT_EQ(webview().scripts.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(webview().scripts[i].text, expected[i]) << "script " << i;
    EXPECT_TRUE(webview().scripts[i].before_navigation) << "script " << i;
  }
  EXPECT_EQ(webview().navigations, std::vector<std::string>{shell::first_load_address(config())});
}

TEST_F(WindowsHost, ConfiguresTheWebViewAsThePageExpects) {
  // The page has its own context menu, zoom, find and print keys; dev tools only in debug builds.
  const std::map<std::string, BOOL> expected{
      {"AreBrowserAcceleratorKeysEnabled", FALSE},
      {"AreDefaultContextMenusEnabled", FALSE},
      {"AreDefaultScriptDialogsEnabled", TRUE},
      {"AreDevToolsEnabled", FALSE},
      {"AreHostObjectsAllowed", FALSE},
      {"IsScriptEnabled", TRUE},
      {"IsStatusBarEnabled", FALSE},
      {"IsWebMessageEnabled", TRUE},
      {"IsZoomControlEnabled", FALSE},
  };
  // The whole map is compared, so a setting the host leaves out or adds also fails, not just a
  // wrong value.
  EXPECT_EQ(webview().settings().values, expected);
}

TEST_F(WindowsHost, AnswersEveryAssetWithItsBytesTypeAndHeaders) {
  const auto& table = shell::embedded_asset_table();
  std::vector<std::string> paths;
  // Every embedded asset, plus three paths the table may not hold, is checked against what
  // serve_page_file returns for the same path.
  for (const auto& entry : table.entries) paths.emplace_back(entry.path);
  // The page's fallbacks, and an address with a query and a fragment.
  paths.insert(paths.end(), {"/", "/no/such/file.js", "/index.html?tab=2#top"});
  for (const std::string& path : paths) {
    auto args = webview().request<FakeResourceRequestedArgs>("nerith://localhost" + path);
    ASSERT_NE(args->response(), nullptr) << path;
    const auto served = shell::serve_page_file(
        app_->context(), std::string_view(path).substr(0, path.find_first_of("?#")));
    EXPECT_EQ(args->response()->status, served.status) << path;
    EXPECT_TRUE(args->response()->body == served.body) << path;
    // Expected headers: Content-Type first, then each response header on its own line after CRLF,
    // with no trailing CRLF.
    std::string headers = "Content-Type: " + served.mime_type;
    for (const auto& [name, value] : shell::response_headers(served))
      headers += "\r\n" + name + ": " + value;
    EXPECT_EQ(args->response()->headers, headers) << path;
  }
}

TEST_F(WindowsHost, AnswersTheIndexWithThePolicyAndNoCaching) {
  auto args = webview().request<FakeResourceRequestedArgs>("nerith://localhost/index.html");
  ASSERT_NE(args->response(), nullptr);
  const std::string& headers = args->response()->headers;
  // The "\r\n" prefix proves the policy and the cache rule are separate header lines after
  // Content-Type.
  EXPECT_NE(headers.find("Content-Type: text/html"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nContent-Security-Policy: "), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nCache-Control: no-store"), std::string::npos) << headers;
}

TEST_F(WindowsHost, ServesALocalImageAsTheLocalFileSchemeDoes) {
  testing::TempDir dir;
  const auto image = dir.path() / "picture.png";
  // The length 16 is given explicitly because the bytes contain NULs, which would otherwise end
  // the string early.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  std::ofstream(image, std::ios::binary) << png;
  std::string address = shell::path_to_utf8(image.generic_wstring());
  auto args = webview().request<FakeResourceRequestedArgs>("asset://localhost/" +
                                                           shell::percent_encode_path(address));
  ASSERT_NE(args->response(), nullptr);
  EXPECT_EQ(args->response()->status, 200);
  EXPECT_TRUE(args->response()->body == png);
  // "Content-Type: " is 14 characters and "image/png" 9, so 24 characters include the '\r', which
  // proves the type ends there.
  EXPECT_EQ(args->response()->headers.substr(0, 24), "Content-Type: image/png\r");
}

TEST_F(WindowsHost, RefusesRequestsOutsideItsSchemesAndHost) {
  // A wrong host on the page scheme, a wrong host on the asset scheme, and a foreign scheme are
  // each answered 403 rather than left without a response.
  for (const char* uri : {"nerith://wiki/Some%20Page", "nerith://example.org/index.html",
                          "asset://other/C:/picture.png", "https://example.org/index.html"}) {
    auto args = webview().request<FakeResourceRequestedArgs>(uri);
    ASSERT_NE(args->response(), nullptr) << uri;
    EXPECT_EQ(args->response()->status, 403) << uri;
  }
}

TEST_F(WindowsHost, LetsOnlyTheFirstLoadOfItsOwnPageNavigate) {
  const std::string first = shell::first_load_address(config());
  struct Row {
    std::string uri;
    BOOL cancelled;
  };
  // In order: the view's navigations one after the other.
  const std::vector<Row> rows{{"https://example.org/", TRUE},
                              {first, FALSE},
                              {first, TRUE},
                              {"nerith://localhost/other.html", TRUE},
                              {"nerith://wiki/Target", TRUE},
                              {"file:///C:/docs/a.md", TRUE}};
  for (const Row& row : rows) {
    auto args = webview().request<FakeNavigationArgs>(row.uri);
    EXPECT_EQ(args->cancelled, row.cancelled) << row.uri;
  }
}

TEST_F(WindowsHost, RefusesNewWindows) {
  // Handled with no window given means the request to open a window is simply dropped.
  auto args = webview().request<FakeNewWindowArgs>("https://example.org/");
  EXPECT_TRUE(args->handled);
  EXPECT_FALSE(args->new_window);
}

TEST_F(WindowsHost, AnswersEachCallUnderItsIdWithTheSameJsonAsTheLinuxHost) {
  struct Row {
    const char* kind;
    std::string message;
    std::string reply;
  };
  // Each message is a decimal id, a space and the JSON call; the reply carries the same id with
  // either "ok" or "error".
  const std::vector<Row> rows{
      {"sync facility", R"(1 {"cmd":"app|version","args":{}})", R"({"id":1,"ok":"0.5.9"})"},
      {"async", R"(2 {"cmd":"file_exists","args":{"path":"C:\\no\\such\\file.md"}})",
       R"({"id":2,"ok":false})"},
      {"failing", R"(3 {"cmd":"read_file","args":{"path":"C:\\no\\such\\file.md"}})",
       R"({"id":3,"error":")"},
      {"unknown", R"(4 {"cmd":"no_such_command","args":{}})",
       R"({"id":4,"error":"Command no_such_command not found"})"},
      {"unreadable", "5 {\"cmd\":", R"({"id":5,"error":"invalid IPC message: )"},
  };
  for (const Row& row : rows) {
    const std::string reply = call(row.message);
    // Failures carry the system's own text after the step; only its start is ours.
    if (row.reply.ends_with('}'))
      EXPECT_EQ(reply, row.reply) << row.kind;
    else
      EXPECT_TRUE(reply.starts_with(row.reply) && reply.size() > row.reply.size() + 2)
          << row.kind << ": " << reply;
  }
}

TEST_F(WindowsHost, RefusesCallsFromAnyOtherPage) {
  // The id is kept even in a refusal, so the page can still match the answer to its call.
  EXPECT_EQ(call(R"(7 {"cmd":"app|version","args":{}})", "https://example.org/"),
            R"({"id":7,"error":"call refused: the page is not the application's own"})");
}

TEST_F(WindowsHost, IgnoresMessagesThatAreNotTheBridgesCalls) {
  // Per this test, none of these gets a reply: no id, a non-digit or space before it, no JSON, a
  // leading zero, id 0, a 16-digit id.
  for (const char* text : {"", "hello", "x1 {}", "{\"cmd\":\"app|version\"}", " 1 {}",
                           "007 {\"cmd\":\"app|version\",\"args\":{}}", "0 {}",
                           "1234567890123456 {\"cmd\":\"app|version\",\"args\":{}}"})
    webview().raise_to(make_fake<FakeMessageArgs>("nerith://localhost/", text));
  // This one carries its JSON in the fourth argument with an empty string, and it must be ignored
  // too.
  webview().raise_to(
      make_fake<FakeMessageArgs>("nerith://localhost/", "", std::vector<std::wstring>{}, "{}"));
  // One loop turn is enough for any reply the host would post to appear.
  shell::iterate_main_loop();
  EXPECT_TRUE(webview().posted.empty());
}

TEST_F(WindowsHost, SendsEventsAsWebMessages) {
  // The backslash in the path comes out JSON-escaped, and the payload keeps its key order.
  shell::emit_to_all_webviews(*app_, "document-changed", Json{{"path", "C:\\a.md"}, {"n", 1}});
  ASSERT_TRUE(pump_until([&] { return !webview().posted.empty(); }));
  EXPECT_EQ(webview().posted.back(),
            R"({"event":"document-changed","payload":{"path":"C:\\a.md","n":1}})");
}

TEST_F(WindowsHost, DeliversADropWithItsPathsAsTheLinuxHostDoes) {
  // Each phase sends "file-drop " followed by the JSON, with the dropped files, if any, attached
  // to the message.
  auto phase = [&](const std::string& json, std::vector<std::wstring> files = {},
                   std::string source = "nerith://localhost/") {
    webview().raise_to(make_fake<FakeMessageArgs>(source, "file-drop " + json, std::move(files)));
  };
  phase(R"({"type":"over","x":10,"y":20})");
  phase(R"({"type":"over","x":12.7,"y":22})");
  phase(R"({"type":"drop","x":30,"y":40})", {L"C:\\docs\\\u00fc\u65e5.md", L"D:\\b c#%.md"});
  // A foreign page's drop reaches nobody.
  phase(R"({"type":"drop","x":1,"y":1})", {L"C:\\x.md"}, "https://example.org/");
  // Four phases are expected to give exactly five messages. The first "over" adds an "enter" at
  // the same point, and the drop is preceded by a "leave" at 0,0 with no paths. The foreign page's
  // drop adds nothing.
  ASSERT_TRUE(pump_until([&] { return webview().posted.size() >= 5; }));
  auto event = [](const std::string& type, const std::string& paths, int x, int y) {
    return R"({"event":"file-drop","payload":{"type":")" + type + R"(","paths":)" + paths +
           R"(,"position":{"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}}}";
  };
  // 12.7 becomes 12, so positions are truncated, not rounded. Paths are sent as UTF-8 with
  // backslashes escaped, while space, '#' and '%' stay as they are.
  EXPECT_EQ(webview().posted,
            (std::vector<std::string>{
                event("enter", "[]", 10, 20), event("over", "[]", 10, 20),
                event("over", "[]", 12, 22), event("leave", "[]", 0, 0),
                event("drop", "[\"C:\\\\docs\\\\\u00fc\u65e5.md\",\"D:\\\\b c#%.md\"]", 30, 40)}));
}

TEST_F(WindowsHost, OpensTheConfiguredWindowAndKeepsTheWebViewOnItsClientArea) {
  EXPECT_EQ(window_title(hwnd()), L"Nerith");
  // Sizes are logical pixels scaled by dpi/96; at 144 dpi, 1200x800 becomes a 1800x1200 client
  // area.
  const UINT dpi = GetDpiForWindow(hwnd());
  RECT client = client_rect(hwnd());
  EXPECT_EQ(client.right, MulDiv(1200, dpi, 96));
  EXPECT_EQ(client.bottom, MulDiv(800, dpi, 96));
  ASSERT_FALSE(controller().bounds.empty());
  // The last bounds given to the controller must equal the client rectangle, so the web view fills
  // the window.
  EXPECT_TRUE(EqualRect(&controller().bounds.back(), &client));

  struct Row {
    int width, height;  // asked for, outer
    bool at_least_minimum;
  };
  // The sizes are outer sizes. 200x100 is below the minimum, so the client area is held at 600x400
  // logical. Larger sizes only need the web view to follow the client area.
  for (const Row& row : {Row{1000, 700, false}, Row{200, 100, true}, Row{1400, 900, false}}) {
    SetWindowPos(hwnd(), nullptr, 0, 0, row.width, row.height, SWP_NOMOVE | SWP_NOZORDER);
    client = client_rect(hwnd());
    if (row.at_least_minimum) {
      EXPECT_EQ(client.right, MulDiv(600, dpi, 96)) << row.width;
      EXPECT_EQ(client.bottom, MulDiv(400, dpi, 96)) << row.height;
    }
    EXPECT_TRUE(EqualRect(&controller().bounds.back(), &client)) << row.width;
  }
}

TEST_F(WindowsHost, TakesTheSizeTheSystemSuggestsWhenMovedToAMonitorOfAnotherScale) {
  RECT suggested{40, 30, 40 + 900, 30 + 640};
  // 144 is passed as both the x and y DPI. SendMessageW returns only after the window has handled
  // the message, so the new rectangle can be read at once.
  SendMessageW(hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT now{};
  GetWindowRect(hwnd(), &now);
  EXPECT_TRUE(EqualRect(&now, &suggested))
      << now.left << "," << now.top << " " << now.right << "," << now.bottom;
  RECT client = client_rect(hwnd());
  EXPECT_TRUE(EqualRect(&controller().bounds.back(), &client));
}

TEST_F(WindowsHost, AHandOverBringsAMinimisedWindowBack) {
  // Both unminimize and set_focus must restore a minimised window, so each is tested from the
  // minimised state.
  ShowWindow(hwnd(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(hwnd()));
  ASSERT_TRUE(window_->unminimize());
  EXPECT_FALSE(IsIconic(hwnd()));
  ShowWindow(hwnd(), SW_MINIMIZE);
  ASSERT_TRUE(window_->set_focus());
  EXPECT_FALSE(IsIconic(hwnd()));
}

TEST(WindowsHostFailure, ARuntimeThatCannotStartIsReportedAndClosesTheWindow) {
  shell::mark_main_thread();
  auto app = make_app();
  ASSERT_TRUE(app);
  auto environment = make_fake<FakeEnvironment>();
  FactoryRecord record;
  std::vector<std::string> failures;
  // The factory fails with HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); the message below must turn
  // that into readable text plus the code.
  WebViewHost host{fake_factory(environment, record, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)),
                   L"C:\\profile", [&](const std::string& why) { failures.push_back(why); }};
  auto window = create_webview_window(*app, app->context().config.windows.front(), host);
  ASSERT_TRUE(window);
  // No pumping happens first, so the failure has to be reported while create_webview_window runs.
  EXPECT_EQ(failures, std::vector<std::string>{"start the WebView2 runtime: no Microsoft Edge "
                                               "WebView2 Runtime is installed (0x80070002)"});
  // No window with the host's class and title is left, yet the returned object still exists and
  // its calls fail with "the window is gone".
  EXPECT_EQ(FindWindowW(L"NerithWindow", L"Nerith"), nullptr);
  EXPECT_TRUE(window->set_focus().error() == "the window is gone");
  shell::iterate_main_loop();
}

TEST(WindowsHostLoop, ClosingTheWindowEndsTheLoopWithZero) {
  auto app = make_app();
  ASSERT_TRUE(app);
  auto environment = make_fake<FakeEnvironment>();
  FactoryRecord record;
  // There is no fixture here: run_event_loop creates the windows itself, so the factory is set for
  // the whole process and reset to empty after the loop, before any check can fail.
  shell::windows_platform::set_environment_factory(fake_factory(environment, record));
  std::vector<shell::RunEvent> events;
  // Once the page has loaded, the user closes the window.
  std::function<void()> close_when_loaded = [&] {
    if (!environment->controllers.empty() &&
        !environment->controllers.front()->webview().navigations.empty()) {
      PostMessageW(environment->controllers.front()->parent, WM_CLOSE, 0, 0);
      return;
    }
    shell::post_to_main(close_when_loaded);
  };
  shell::post_to_main(close_when_loaded);
  const int code =
      shell::run_event_loop(*app, [&](shell::App&, shell::RunEvent e) { events.push_back(e); });
  shell::windows_platform::set_environment_factory({});
  EXPECT_EQ(code, 0);
  // The profile is the user's, per machine, named by the application; never beside the program.
  std::wstring local(32768, L'\0');
  // GetEnvironmentVariableW returns the length without the terminator, or 0 if the variable is
  // missing; 0 empties the string and the ASSERT below stops the test.
  local.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", local.data(), 32768));
  ASSERT_FALSE(local.empty());
  const std::wstring identifier(app->context().config.identifier.begin(),
                                app->context().config.identifier.end());
  // Expected folder: LOCALAPPDATA, then the config's identifier, then EBWebView.
  EXPECT_EQ(record.user_data_folder, local + L"\\" + identifier + L"\\EBWebView");
  ASSERT_EQ(environment->controllers.size(), 1u);
  EXPECT_TRUE(environment->controllers.front()->closed);
  // Exactly one Ready and one Exit, in that order, with the controller closed and the loop
  // returning 0.
  EXPECT_EQ(events, (std::vector<shell::RunEvent>{shell::RunEvent::Ready, shell::RunEvent::Exit}));
}

}  // namespace
}  // namespace nerith
