/*
 * Tests the single-instance guard on Linux. The first claim_instance in a folder returns a
 * listener (variant index 0). A later claim sends its working directory, arguments and activation
 * token over instance.sock and returns HandedOver (index 1). Hand-overs reach the listener's
 * callback as the main loop is pumped, so each later launch runs on its own thread while the test
 * pumps until something arrives. Further cases cover a stale socket, a socket that never answers,
 * how the token is chosen, a message without a token, and the app-level guard that brings the
 * window forward.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <optional>
#include <thread>

#include "commands/initial_file_state.h"
#include "lib/startup.h"
#include "shell/facilities.h"
#include "shell/single_instance.h"
#include "support/scratch_dir.h"
#include "support/test_app.h"

namespace nerith::shell {
namespace {

using nerith::testing::TempDir;

// The later claim waits for the listener's acknowledgement, so it must run on its own thread while
// this one pumps. The last check expects the folder's permissions to be exactly owner_all.
TEST(SingleInstance, LaterLaunchHandsOverAndWaitsForTheAcknowledgement) {
  TempDir dir;
  auto first = claim_instance(dir.path(), {"/a", {"nerith"}, {}});
  ASSERT_TRUE(first) << first.error();
  ASSERT_EQ(first->index(), 0u);
  auto listener = std::move(std::get<0>(*first));
  std::vector<HandOver> received;
  listener->start([&](HandOver h) { received.push_back(std::move(h)); });

  // Filled on the launch thread and read only after join, so no lock is needed.
  std::optional<Result<std::variant<std::unique_ptr<InstanceListener>, HandedOver>>> later;
  std::thread launch([&] {
    later.emplace(claim_instance(dir.path(), {"/b", {"nerith", "x.md"}, {}}));
  });
  ASSERT_TRUE(nerith::testing::pump_until([&] { return !received.empty(); }));
  launch.join();
  ASSERT_TRUE(later && *later) << (later ? later->error() : "none");
  EXPECT_EQ((*later)->index(), 1u);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].cwd, "/b");
  EXPECT_EQ(received[0].args, (std::vector<std::string>{"nerith", "x.md"}));
  EXPECT_EQ(std::filesystem::status(dir.path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

// The first claim's listener is destroyed at the end of the block. The next claim must find nobody
// listening on the leftover file and become the running instance (index 0), not fail or hand over.
TEST(SingleInstance, StaleSocketOfAnEndedInstanceDoesNotBlockTheNextStart) {
  TempDir dir;
  {
    auto crashed = claim_instance(dir.path(), {"/", {"nerith"}, {}});
    ASSERT_TRUE(crashed);
    // Its listener ends without removing the socket file, as after a crash.
  }
  ASSERT_TRUE(std::filesystem::exists(dir / "instance.sock"));
  auto next = claim_instance(dir.path(), {"/", {"nerith"}, {}});
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(next->index(), 0u);
}

}  // namespace
}  // namespace nerith::shell

namespace nerith::shell {
namespace {

using nerith::testing::ScopedEnv;
using nerith::testing::TempDir;
using Claimed = Result<std::variant<std::unique_ptr<InstanceListener>, HandedOver>>;

// A socket in the instance's place that is listened on and never served, as by an instance whose
// event loop has stopped. With `full_backlog` its queue is full, so even connecting waits.
class StuckInstance {
 public:
  StuckInstance(const std::filesystem::path& folder, bool full_backlog) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = (folder / "instance.sock").string();
    // The copy includes the terminating NUL so the kernel sees where the path ends.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::bind(listening_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nothing ever calls accept, so a connection made here is queued and never served. The
    // filler's connection takes up the backlog-0 queue, so a later connect has to wait as well.
    EXPECT_EQ(::listen(listening_, 0), 0);
    if (full_backlog) {
      filler_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      EXPECT_EQ(::connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
  }
  ~StuckInstance() {
    if (filler_ >= 0) ::close(filler_);
    ::close(listening_);
  }

 private:
  int listening_ = -1;
  int filler_ = -1;
};

class StuckInstanceTest : public ::testing::TestWithParam<bool> {};

TEST_P(StuckInstanceTest, IsGivenUpAtTheDeadline) {
  TempDir dir;
  StuckInstance stuck(dir.path(), /*full_backlog=*/GetParam());
  std::promise<Claimed> later;
  auto result = later.get_future();
  std::thread launch([&] {
    later.set_value(
        claim_instance(dir.path(), {"/", {"nerith", "a.md"}, {}}, std::chrono::milliseconds(300)));
  });
  // Both kinds must end with the 300 ms deadline error. The 10-second wait only bounds the test
  // itself.
  const bool answered = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!answered) {
    ADD_FAILURE() << "the later launch still waits";
    std::abort();  // it waits for ever; nothing can end the thread now
  }
  launch.join();
  auto claimed = result.get();
  ASSERT_FALSE(claimed);
  EXPECT_EQ(claimed.error(), "the running instance did not answer within 300 ms");
}

INSTANTIATE_TEST_SUITE_P(Kinds, StuckInstanceTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "BacklogFull" : "NeverAnswers");
                         });

struct TokenRow {
  const char* name;
  std::optional<std::string> xdg_activation_token;
  std::optional<std::string> desktop_startup_id;
  std::string expected;
};

void PrintTo(const TokenRow& row, std::ostream* os) { *os << row.name; }

// The running instance in `folder`, recording what later launches hand over.
struct RecordingInstance {
  // If the claim fails or finds another instance, listener stays null and nothing is ever
  // received, so the test's wait fails instead of crashing here.
  explicit RecordingInstance(const std::filesystem::path& folder) {
    auto claimed = claim_instance(folder, {"/", {"nerith"}, {}});
    EXPECT_TRUE(claimed && claimed->index() == 0u);
    if (!claimed || claimed->index() != 0u) return;
    listener = std::move(std::get<0>(*claimed));
    // The callback captures this, so the object must not be moved or copied while the listener can
    // still deliver.
    listener->start([this](HandOver h) { received.push_back(std::move(h)); });
  }
  std::unique_ptr<InstanceListener> listener;
  std::vector<HandOver> received;
};

class ActivationToken : public ::testing::TestWithParam<TokenRow> {};

TEST_P(ActivationToken, TravelsWithTheHandOver) {
  const auto& row = GetParam();
  TempDir dir;
  RecordingInstance running(dir.path());
  auto& received = running.received;

  // Set before the launch thread starts, so the later claim_instance sees these values when it
  // builds its hand-over.
  ScopedEnv env{{"XDG_ACTIVATION_TOKEN", row.xdg_activation_token},
                {"DESKTOP_STARTUP_ID", row.desktop_startup_id}};
  std::thread launch([&] { (void)claim_instance(dir.path(), {"/b", {"nerith", "x.md"}, {}}); });
  ASSERT_TRUE(nerith::testing::pump_until([&] { return !received.empty(); }));
  launch.join();
  EXPECT_EQ(received[0].activation_token, row.expected);
}

// XDG_ACTIVATION_TOKEN wins when it is set and non-empty, and an empty one counts as absent.
// DESKTOP_STARTUP_ID is the fallback, and with neither the token is the empty string.
INSTANTIATE_TEST_SUITE_P(Table, ActivationToken,
                         ::testing::Values(TokenRow{"None", std::nullopt, std::nullopt, ""},
                                           TokenRow{"X11StartupId", std::nullopt,
                                                    "launcher-42_TIME1234", "launcher-42_TIME1234"},
                                           TokenRow{"WaylandTokenFirst", "wl-token", "x11-id",
                                                    "wl-token"},
                                           TokenRow{"EmptyIsNone", "", "x11-id", "x11-id"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A launch that sends no token (the message as it was before) is handed over all the same.
TEST(SingleInstance, AHandOverWithoutTokenIsTaken) {
  TempDir dir;
  RecordingInstance running(dir.path());
  auto& received = running.received;

  std::promise<std::string> reply;
  auto replied = reply.get_future();
  std::thread launch([&] {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = (dir / "instance.sock").string();
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      const std::string message = R"({"cwd":"/old","args":["nerith","old.md"]})"
                                  "\n";
      (void)::write(fd, message.data(), message.size());
      // Eight bytes are enough for the expected reply "ok\n", and a single read is taken as the
      // whole answer.
      char buffer[8];
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) answer.assign(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    reply.set_value(answer);
  });
  // The reply depends on the listener handling the message, which happens as the loop is pumped,
  // so the wait polls the future between pumps.
  ASSERT_TRUE(nerith::testing::pump_until(
      [&] { return replied.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  launch.join();
  EXPECT_EQ(replied.get(), "ok\n");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, (std::vector<std::string>{"nerith", "old.md"}));
  EXPECT_EQ(received[0].activation_token, "");
}

}  // namespace
}  // namespace nerith::shell

namespace nerith {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Records with which activation token the window was asked to come forward.
class FocusRecordingWindow : public testing::RecordingWindow {
 public:
  // The token is stored when set and copied at each focus, so every entry of focused_with shows
  // the token in force at that moment.
  void set_activation_token(const std::string& token) override { token_ = token; }
  Status set_focus() override {
    focused_with.push_back(token_);
    return RecordingWindow::set_focus();
  }
  std::vector<std::string> focused_with;

 private:
  std::string token_;
};

// The identifier names the guard's folder under XDG_RUNTIME_DIR, which the later launches below
// address directly.
Result<std::unique_ptr<shell::App>> build_guarded_app() {
  auto builder = shell::app_builder_new();
  shell::register_single_instance_guard(builder, on_second_instance);
  shell::manage_state(builder, std::make_shared<commands::InitialFileState>());
  AppContext context;
  context.config.identifier = "io.example.guard-test";
  return shell::build_app(std::move(builder), std::move(context));
}

TEST(InstanceGuard, WhenItCannotBeSetUpTheReaderRunsWithoutItAndSaysWhy) {
  TempDir dir;
  // A 120-character folder name makes the socket path longer than sun_path can hold, so the guard
  // cannot be set up. The build must still succeed and explain why on stderr.
  const auto runtime = dir / std::string(120, 'r');
  std::filesystem::create_directories(runtime);
  ScopedEnv env{{"XDG_RUNTIME_DIR", runtime.string()}};
  ::testing::internal::CaptureStderr();
  auto app = build_guarded_app();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(app) << app.error();
  EXPECT_THAT(said, ::testing::HasSubstr("single-instance guard: socket path too long"));
  EXPECT_THAT(said, ::testing::HasSubstr("running without it"));
}

TEST(InstanceGuard, ALaterLaunchsTokenBringsTheWindowForwardOnlyForItsHandOver) {
  TempDir dir;
  ScopedEnv env{{"XDG_RUNTIME_DIR", dir.path().string()},
                {"DESKTOP_STARTUP_ID", std::nullopt},
                {"XDG_ACTIVATION_TOKEN", std::nullopt}};
  auto app = build_guarded_app();
  ASSERT_TRUE(app) << app.error();
  auto window = std::make_shared<FocusRecordingWindow>();
  (*app)->add_window(window);

  auto later = [&](std::optional<std::string> token) {
    ScopedEnv launch_env{{"DESKTOP_STARTUP_ID", token}};
    const size_t before = window->focused_with.size();
    std::thread launch([&] {
      (void)shell::claim_instance(dir / "io.example.guard-test", {"/", {"nerith", "x.md"}, {}});
    });
    EXPECT_TRUE(testing::pump_until([&] { return window->focused_with.size() > before; }));
    launch.join();
  };
  later("launcher-7_TIME99");
  later(std::nullopt);
  handle_open_file(**app, "direct.md");
  // The events are delivered on the main loop; none may be left for after the app.
  EXPECT_TRUE(testing::pump_until([&] { return window->events().size() == 3; }));
  // Three focus events are expected: the hand-over with a token, the one without, and the direct
  // open. Only the first carries the token, so a token is not reused for later focusing.
  EXPECT_EQ(window->focused_with, (std::vector<std::string>{"launcher-7_TIME99", "", ""}));
}

}  // namespace
}  // namespace nerith
