#include <windows.h>

#include <deque>
#include <mutex>
#include <thread>

#include "shell/main_loop.h"

namespace nerith::shell {
namespace {

// Work waits in a queue of our own and a message only wakes the main thread. Messages posted
// to a window, unlike thread messages, are also dispatched by modal loops (message boxes,
// dialogs), so posted work still runs while one is open.
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"NerithMainLoop";

std::thread::id g_main_thread = std::this_thread::get_id();

struct Queue {
  std::mutex mutex;
  std::deque<std::function<void()>> work;
  HWND window = nullptr;  // created by the main thread, lives as long as the process
};

Queue& queue() {
  static Queue q;
  return q;
}

void run_queued() {
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard lock(queue().mutex);
      if (queue().work.empty()) return;
      next = std::move(queue().work.front());
      queue().work.pop_front();
    }
    next();
  }
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kWakeMessage) {
    run_queued();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Main thread only.
void ensure_window() {
  if (queue().window) return;
  WNDCLASSEXW klass{};
  klass.cbSize = sizeof klass;
  klass.lpfnWndProc = window_proc;
  klass.hInstance = GetModuleHandleW(nullptr);
  klass.lpszClassName = kWindowClass;
  RegisterClassExW(&klass);
  HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                klass.hInstance, nullptr);
  std::lock_guard lock(queue().mutex);
  queue().window = window;
  // Work posted before the window existed is woken for now.
  if (window && !queue().work.empty()) PostMessageW(window, kWakeMessage, 0, 0);
}

}  // namespace

void mark_main_thread() {
  g_main_thread = std::this_thread::get_id();
  ensure_window();
}

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void post_to_main(std::function<void()> work) {
  if (on_main_thread()) ensure_window();
  std::lock_guard lock(queue().mutex);
  queue().work.push_back(std::move(work));
  // Work queued without a window yet is woken by ensure_window; a posted message is never run
  // re-entrantly from inside the caller.
  if (queue().window) PostMessageW(queue().window, kWakeMessage, 0, 0);
}

void iterate_main_loop() {
  ensure_window();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace nerith::shell
