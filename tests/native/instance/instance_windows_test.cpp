// The single-instance guard on its real named pipe, between real processes: later launches are
// copies of this test binary started with --later-launch, which claim the instance and end with
// the outcome as their exit code, before any test runs.

#include <gtest/gtest.h>
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "shell/main_loop.h"
#include "shell/platform/windows/unique_handle.h"
#include "shell/platform/windows/wide_text.h"
#include "shell/single_instance.h"
#include "support/temp_dir.h"

namespace nerith::shell {
namespace {

namespace fs = std::filesystem;
using nerith::testing::TempDir;
using windows_platform::to_utf8;
using windows_platform::to_wide;

constexpr wchar_t kLaterLaunch[] = L"--later-launch";
constexpr wchar_t kServeVariable[] = L"NERITH_TEST_SERVE_FOR";
// A launch that became the instance ends with kBecameInstance plus the hand-overs it received.
enum LaunchOutcome : DWORD { kHandedOver = 0, kFailed = 1, kBecameInstance = 10 };

// Serves as the running instance until `wanted` hand-overs have arrived or a minute has passed.
DWORD serve(InstanceListener& listener, int wanted) {
  int received = 0;
  listener.start([&](HandOver) { ++received; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (received < wanted && std::chrono::steady_clock::now() < deadline) {
    iterate_main_loop();
    ::Sleep(5);
  }
  return kBecameInstance + DWORD(received);
}

// A later launch: --later-launch <instance folder> <working folder> <arguments...>. One that
// finds no instance serves as one for as many hand-overs as NERITH_TEST_SERVE_FOR says.
[[maybe_unused]] const bool kLaunched = [] {
  int count = 0;
  LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!args || count < 4 || std::wstring_view(args[1]) != kLaterLaunch) return false;
  mark_main_thread();
  HandOver mine{to_utf8(args[3]), {}};
  for (int i = 4; i < count; ++i) mine.args.push_back(to_utf8(args[i]));
  auto claimed = claim_instance(fs::path(args[2]), mine);
  if (!claimed) {
    std::fprintf(stderr, "later launch: %s\n", claimed.error().c_str());
    ::ExitProcess(kFailed);
  }
  if (std::holds_alternative<HandedOver>(*claimed)) ::ExitProcess(kHandedOver);
  wchar_t wanted[16] = L"0";
  ::GetEnvironmentVariableW(kServeVariable, wanted, 16);
  ::ExitProcess(serve(*std::get<0>(*claimed), std::stoi(wanted)));
}();

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Starts a later launch; its arguments must hold no double quotes.
UniqueHandle launch(const fs::path& folder, const std::string& cwd,
                    const std::vector<std::string>& args) {
  wchar_t self[MAX_PATH * 4];
  const std::wstring exe(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4));
  std::wstring command = quoted(exe) + L" " + kLaterLaunch + L" " + quoted(folder.native()) + L" " +
                         quoted(to_wide(cwd));
  for (const auto& arg : args) command += L" " + quoted(to_wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
  ::CloseHandle(process.hThread);
  return UniqueHandle(process.hProcess);
}

// The exit code once the process has ended, after the main loop ran meanwhile; nothing when
// it did not end before the deadline.
std::optional<DWORD> exit_code_while_serving(HANDLE process) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::WaitForSingleObject(process, 5) == WAIT_TIMEOUT) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    iterate_main_loop();
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  return code;
}

class WindowsInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { mark_main_thread(); }

  // Becomes the running instance; every hand-over lands in `received` on the main thread.
  std::unique_ptr<InstanceListener> become_instance() {
    auto first = claim_instance(dir.path(), {"C:\\", {"nerith"}});
    EXPECT_TRUE(first) << first.error();
    if (!first || first->index() != 0) return nullptr;
    auto listener = std::move(std::get<0>(*first));
    listener->start([this](HandOver hand_over) {
      EXPECT_TRUE(on_main_thread());
      std::lock_guard lock(mutex);
      received.push_back(std::move(hand_over));
      // The later launch is still waiting: it is answered only after this returns.
      for (const auto& process : waiting)
        still_waiting.push_back(::WaitForSingleObject(process, 0) == WAIT_TIMEOUT);
    });
    return listener;
  }

  TempDir dir;
  std::mutex mutex;
  std::vector<HandOver> received;
  std::vector<HANDLE> waiting;
  std::vector<bool> still_waiting;
};

TEST_F(WindowsInstanceTest, LaterLaunchHandsOverAndExitsOnlyOnceAnswered) {
  auto listener = become_instance();
  ASSERT_TRUE(listener);
  const std::vector<std::string> args = {"nerith", "Notes für mich.md", "--flag"};

  UniqueHandle later = launch(dir.path(), "D:\\work dir", args);
  waiting.push_back(later.get());

  EXPECT_EQ(exit_code_while_serving(later.get()), kHandedOver);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].cwd, "D:\\work dir");
  EXPECT_EQ(received[0].args, args);
  EXPECT_EQ(still_waiting, std::vector<bool>{true});
}

TEST_F(WindowsInstanceTest, LaunchesThatStartTogetherFindExactlyOneInstance) {
  // Windows refuses a second pipe of the same name created with FILE_FLAG_FIRST_PIPE_INSTANCE;
  // Wine does not, so the guard must not rely on that alone: launches that race are ordered by
  // the guard's lock, and all but one hand over to the one that won.
  constexpr int kLaunches = 4;
  ::SetEnvironmentVariableW(kServeVariable, std::to_wstring(kLaunches - 1).c_str());
  std::vector<UniqueHandle> launches;
  for (int i = 0; i < kLaunches; ++i) launches.push_back(launch(dir.path(), "C:\\", {"nerith"}));
  ::SetEnvironmentVariableW(kServeVariable, nullptr);

  std::vector<DWORD> outcomes;
  for (auto& process : launches)
    outcomes.push_back(exit_code_while_serving(process.get()).value_or(kFailed));

  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<DWORD>{kHandedOver, kHandedOver, kHandedOver,
                                          kBecameInstance + kLaunches - 1}));
}

TEST_F(WindowsInstanceTest, EndedInstanceLeavesNothingThatBlocksTheNextStart) {
  UniqueHandle ended = launch(dir.path(), "C:\\", {"nerith"});
  EXPECT_EQ(exit_code_while_serving(ended.get()), kBecameInstance);

  auto next = become_instance();
  EXPECT_TRUE(next);
}

TEST_F(WindowsInstanceTest, InstancesOfOtherFoldersAreOthers) {
  auto listener = become_instance();
  ASSERT_TRUE(listener);
  TempDir other;

  UniqueHandle elsewhere = launch(other.path(), "C:\\", {"nerith", "x.md"});

  EXPECT_EQ(exit_code_while_serving(elsewhere.get()), kBecameInstance);
  EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace nerith::shell
