/*
 * Runs body on a new POSIX thread with the requested stack size and a name cut to the kernel's
 * limit, and blocks until that thread ends, so the call behaves like a plain synchronous call of
 * body.
 */
#include <pthread.h>

#include "shell/named_thread.h"
#include "shell/system_error.h"

namespace nerith::shell {
namespace {

struct ThreadJob {
  const std::string* name;
  const std::function<void()>* body;
};

void* run_job(void* data) {
  auto* job = static_cast<ThreadJob*>(data);
  // Linux keeps at most 15 characters of a thread's name.
  pthread_setname_np(pthread_self(), job->name->substr(0, 15).c_str());
  (*job->body)();
  return nullptr;
}

}  // namespace

Status run_on_named_thread(const std::string& name, std::size_t stack_bytes,
                           const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  // The job points at the caller's name and body; this stays valid only because pthread_join below
  // waits for the thread before they go out of scope.
  ThreadJob job{&name, &body};
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, run_job, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return make_error(os_error_text(rc));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace nerith::shell
