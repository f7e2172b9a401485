// The single-instance guard on a named pipe. Pipe names are one namespace for the whole machine,
// so the name carries the user's SID, the pipe admits only that user, and a later launch checks
// that the pipe it reached belongs to that user before it hands anything over. A named mutex
// orders launches that start together, as a lock file does elsewhere: one creates the pipe, the
// others then connect to it.

// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <cwctype>
#include <memory>
#include <thread>

#include "shell/hand_over_message.h"
#include "shell/main_loop.h"
#include "shell/platform/windows/unique_handle.h"
#include "shell/platform/windows/wide_text.h"
#include "shell/single_instance.h"
#include "shell/system_error.h"
#include "shell/user_data_folder.h"

namespace nerith::shell {
using windows_platform::to_utf8;
using windows_platform::to_wide;
namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

// When a later launch gives up on the running instance taking its connection and answering, and
// the wait it was given: an instance that does not answer in this time is stuck.
struct AnswerDeadline {
  Clock::time_point at;
  std::chrono::milliseconds limit;
};

DWORD remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

Error no_answer(const AnswerDeadline& deadline) {
  return make_error("the running instance did not answer within " +
                    std::to_string(deadline.limit.count()) + " ms");
}

Error step_error(const char* step, DWORD code = ::GetLastError()) {
  return make_error(std::string(step) + ": " + os_error_text(static_cast<int>(code)));
}

struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// The calling process's user, as a SID and in its text form.
struct CurrentUser {
  std::vector<BYTE> token_user;  // TOKEN_USER followed by the SID it points into
  std::wstring sid_text;
  PSID sid() { return reinterpret_cast<TOKEN_USER*>(token_user.data())->User.Sid; }
};

Result<CurrentUser> current_user() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw))
    return step_error("open process token");
  UniqueHandle token(raw);
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  CurrentUser user;
  user.token_user.resize(size);
  if (!::GetTokenInformation(token.get(), TokenUser, user.token_user.data(), size, &size))
    return step_error("query process user");
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(user.sid(), &text)) return step_error("format process user");
  std::unique_ptr<wchar_t, LocalFreeDeleter> owned(text);
  user.sid_text = text;
  return user;
}

// The folder names the instance (one per identifier and profile); it is hashed because pipe and
// mutex names take no backslashes, and folded to lower case as the file system folds names.
std::wstring instance_name(const fs::path& folder, const std::wstring& sid) {
  uint64_t hash = 1469598103934665603ull;
  const fs::path normal = folder.lexically_normal();
  for (wchar_t c : normal.native()) {
    hash ^= static_cast<uint64_t>(std::towlower(c));
    hash *= 1099511628211ull;
  }
  wchar_t hex[17];
  ::swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return L"nerith-instance-" + sid + L"-" + hex;
}

// Only the user may open the pipe, or the mutex: anyone else could read the hand-overs or pose as
// the running instance.
Result<std::unique_ptr<void, LocalFreeDeleter>> user_only_descriptor(const std::wstring& sid) {
  // The owner is named too: an elevated process would otherwise make its administrators group
  // the owner, and a later launch would take the pipe for someone else's.
  const std::wstring sddl = L"O:" + sid + L"D:P(A;;GA;;;" + sid + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
    return step_error("build instance security");
  return std::unique_ptr<void, LocalFreeDeleter>(descriptor);
}

bool pipe_belongs_to(HANDLE pipe, PSID user) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
  return owner && ::EqualSid(owner, user);
}

// What the listening thread and the main thread share; it outlives whichever ends last.
struct ListenerCore {
  UniqueHandle pipe;
  UniqueHandle stop = UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::function<void(HandOver)> on_hand_over;
};

// Waits for `overlapped` to finish; false when the listener is stopping or the pipe failed.
bool finish(ListenerCore& core, OVERLAPPED& overlapped, BOOL started, DWORD& transferred) {
  if (!started) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_PIPE_CONNECTED) return true;  // the client came before we asked
    if (error != ERROR_IO_PENDING) return false;
    HANDLE events[2] = {overlapped.hEvent, core.stop.get()};
    if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
      ::CancelIoEx(core.pipe.get(), &overlapped);
      ::GetOverlappedResult(core.pipe.get(), &overlapped, &transferred, TRUE);
      return false;
    }
  }
  return ::GetOverlappedResult(core.pipe.get(), &overlapped, &transferred, FALSE);
}

// Reads one message from the connected client; false when it gives up or the listener stops.
bool read_hand_over(ListenerCore& core, OVERLAPPED& overlapped, std::optional<HandOver>& out) {
  std::string received;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    ::ResetEvent(overlapped.hEvent);
    BOOL started = ::ReadFile(core.pipe.get(), buffer, sizeof buffer, nullptr, &overlapped);
    if (!finish(core, overlapped, started, got)) {
      // A client that closed without a whole line still gets no hand-over, only an answer.
      return ::WaitForSingleObject(core.stop.get(), 0) != WAIT_OBJECT_0 && !received.empty();
    }
    received.append(buffer, got);
    bool malformed = false;
    out = decode_hand_over(received, malformed);
    if (out || malformed) return true;
    if (received.size() > kMaxHandOverBytes) return false;
  }
}

bool write_ack(ListenerCore& core, OVERLAPPED& overlapped) {
  std::string_view ack = kHandOverAck;
  while (!ack.empty()) {
    DWORD written = 0;
    ::ResetEvent(overlapped.hEvent);
    BOOL started = ::WriteFile(core.pipe.get(), ack.data(), static_cast<DWORD>(ack.size()), nullptr,
                               &overlapped);
    if (!finish(core, overlapped, started, written)) return false;
    ack.remove_prefix(written);
  }
  return true;
}

// Hands the message to the main thread and waits until it was handled there, or the listener
// stops; the later launch is answered only after.
bool deliver_on_main(const std::shared_ptr<ListenerCore>& core, HandOver hand_over) {
  auto handled = std::make_shared<UniqueHandle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  post_to_main([core, handled, hand_over = std::move(hand_over)]() mutable {
    core->on_hand_over(std::move(hand_over));
    ::SetEvent(handled->get());
  });
  HANDLE events[2] = {handled->get(), core->stop.get()};
  return ::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0;
}

void serve(std::shared_ptr<ListenerCore> core) {
  UniqueHandle io_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  for (;;) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = io_event.get();
    DWORD ignored = 0;
    ::ResetEvent(io_event.get());
    BOOL started = ::ConnectNamedPipe(core->pipe.get(), &overlapped);
    if (!finish(*core, overlapped, started, ignored)) {
      if (::WaitForSingleObject(core->stop.get(), 0) == WAIT_OBJECT_0) return;
      ::DisconnectNamedPipe(core->pipe.get());
      continue;
    }
    std::optional<HandOver> hand_over;
    const bool answer = read_hand_over(*core, overlapped, hand_over);
    if (answer && hand_over && !deliver_on_main(core, std::move(*hand_over))) return;
    if (answer && write_ack(*core, overlapped)) ::FlushFileBuffers(core->pipe.get());
    ::DisconnectNamedPipe(core->pipe.get());
  }
}

class PipeInstanceListener final : public InstanceListener {
 public:
  explicit PipeInstanceListener(UniqueHandle pipe) : core_(std::make_shared<ListenerCore>()) {
    core_->pipe = std::move(pipe);
  }
  ~PipeInstanceListener() override {
    ::SetEvent(core_->stop.get());
    if (thread_.joinable()) thread_.join();
  }

  void start(std::function<void(HandOver)> on_hand_over) override {
    core_->on_hand_over = std::move(on_hand_over);
    thread_ = std::thread(serve, core_);
  }

 private:
  std::shared_ptr<ListenerCore> core_;
  std::thread thread_;
};

// One write or read on the later launch's end of the pipe, given up at the deadline.
Result<DWORD> transfer_until(HANDLE pipe, const AnswerDeadline& deadline, bool write, void* data,
                             DWORD size) {
  UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OVERLAPPED overlapped{};
  overlapped.hEvent = done.get();
  const BOOL started = write ? ::WriteFile(pipe, data, size, nullptr, &overlapped)
                             : ::ReadFile(pipe, data, size, nullptr, &overlapped);
  if (!started && ::GetLastError() != ERROR_IO_PENDING)
    return step_error(write ? "send to the running instance" : "read the answer");
  DWORD moved = 0;
  if (::WaitForSingleObject(done.get(), remaining_ms(deadline.at)) != WAIT_OBJECT_0) {
    ::CancelIoEx(pipe, &overlapped);
    ::GetOverlappedResult(pipe, &overlapped, &moved, TRUE);
    return no_answer(deadline);
  }
  if (!::GetOverlappedResult(pipe, &overlapped, &moved, FALSE))
    return step_error(write ? "send to the running instance" : "read the answer");
  return moved;
}

Status hand_over_to(HANDLE pipe, const HandOver& mine, const AnswerDeadline& deadline) {
  // The launch the user just started may bring a window forward; the running instance, which
  // brings its window forward on the hand-over, may only when given that right.
  ULONG running = 0;
  if (::GetNamedPipeServerProcessId(pipe, &running)) ::AllowSetForegroundWindow(running);
  std::string message = encode_hand_over(mine);
  for (size_t sent = 0; sent < message.size();) {
    auto moved = transfer_until(pipe, deadline, true, message.data() + sent,
                                static_cast<DWORD>(message.size() - sent));
    if (!moved) return make_error(moved.error());
    sent += *moved;
  }
  std::string reply;
  char buffer[16];
  while (reply.size() < kHandOverAck.size()) {
    auto got = transfer_until(pipe, deadline, false, buffer, sizeof buffer);
    if (!got) return make_error(got.error());
    if (*got == 0) break;
    reply.append(buffer, *got);
  }
  if (!is_hand_over_ack(reply))
    return make_error("the running instance did not acknowledge the hand-over");
  return {};
}

// The running instance's pipe, or nothing when no instance runs.
Result<std::optional<UniqueHandle>> connect_to_running(const std::wstring& pipe_name,
                                                       const AnswerDeadline& deadline) {
  for (;;) {
    UniqueHandle pipe(::CreateFileW(
        pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (pipe) return std::optional<UniqueHandle>(std::move(pipe));
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return std::optional<UniqueHandle>();
    if (error != ERROR_PIPE_BUSY) return step_error("connect to the running instance", error);
    // The running instance is answering another launch; it takes the next connection after.
    const DWORD left = remaining_ms(deadline.at);
    if (left == 0 || !::WaitNamedPipeW(pipe_name.c_str(), left)) return no_answer(deadline);
  }
}

}  // namespace

fs::path instance_folder(const std::string& identifier) {
  return user_data_folder() / to_wide(identifier);
}

Result<std::variant<std::unique_ptr<InstanceListener>, HandedOver>> claim_instance(
    const fs::path& folder, const HandOver& mine, std::chrono::milliseconds limit) {
  auto user = current_user();
  if (!user) return make_error(user.error());
  const std::wstring name = instance_name(folder, user->sid_text);
  const std::wstring pipe_name = L"\\\\.\\pipe\\" + name;
  auto descriptor = user_only_descriptor(user->sid_text);
  if (!descriptor) return make_error(descriptor.error());
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor->get(), FALSE};

  UniqueHandle lock(::CreateMutexW(&security, FALSE, (L"Local\\" + name).c_str()));
  if (!lock) return step_error("open instance lock");
  const DWORD locked = ::WaitForSingleObject(lock.get(), INFINITE);
  if (locked != WAIT_OBJECT_0 && locked != WAIT_ABANDONED) return step_error("lock instance");
  struct Unlock {
    HANDLE mutex;
    ~Unlock() { ::ReleaseMutex(mutex); }
  } unlock{lock.get()};

  const AnswerDeadline deadline{Clock::now() + limit, limit};
  auto running = connect_to_running(pipe_name, deadline);
  if (!running) return make_error(running.error());
  if (*running) {
    if (!pipe_belongs_to((*running)->get(), user->sid()))
      return make_error("the running instance belongs to another user");
    if (auto sent = hand_over_to((*running)->get(), mine, deadline); !sent)
      return make_error(sent.error());
    return std::variant<std::unique_ptr<InstanceListener>, HandedOver>(HandedOver{});
  }
  // FIRST_PIPE_INSTANCE makes the creation fail when someone else holds the name, so a pipe
  // planted in advance is never shared.
  UniqueHandle pipe(::CreateNamedPipeW(
      pipe_name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096,
      0, &security));
  if (!pipe) return step_error("create instance pipe");
  return std::variant<std::unique_ptr<InstanceListener>, HandedOver>(
      std::make_unique<PipeInstanceListener>(std::move(pipe)));
}

}  // namespace nerith::shell
