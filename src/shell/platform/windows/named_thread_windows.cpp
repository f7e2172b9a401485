/*
 * Runs a body on a new thread that carries a description and a reserved stack of the given size,
 * and blocks the caller until that thread ends. Because the caller waits, the job handed to the
 * thread can point at the caller's name and body.
 */
#include <windows.h>

#include "shell/named_thread.h"
#include "shell/platform/windows/unique_handle.h"
#include "shell/platform/windows/wide_text.h"
#include "shell/system_error.h"

namespace nerith::shell {
namespace {

struct ThreadJob {
  const std::string* name;
  const std::function<void()>* body;
};

// Looked up at run time: Windows before 10 (1607) has no thread descriptions.
void describe_thread(const std::string& name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  auto set = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set) set(GetCurrentThread(), windows_platform::to_wide(name).c_str());
}

DWORD WINAPI run_job(void* data) {
  auto* job = static_cast<ThreadJob*>(data);
  describe_thread(*job->name);
  (*job->body)();
  return 0;
}

}  // namespace

Status run_on_named_thread(const std::string& name, std::size_t stack_bytes,
                           const std::function<void()>& body) {
  ThreadJob job{&name, &body};
  // With this flag stack_bytes reserves address space rather than committing it up front.
  UniqueHandle thread(CreateThread(nullptr, stack_bytes, run_job, &job,
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread) return make_error(os_error_text(static_cast<int>(GetLastError())));
  // The wait keeps job, name and body alive for the thread's whole run; the returned Status only
  // says whether the thread could be started.
  WaitForSingleObject(thread.get(), INFINITE);
  return {};
}

}  // namespace nerith::shell
