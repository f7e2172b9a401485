#include <windows.h>

#include <cstdio>

#include "shell/event_loop.h"
#include "shell/main_loop.h"

namespace nerith::shell {
namespace {

// The system web view's SDK and runtime are not part of this build, so no window can host the
// page. Saying so in a box as well reaches a user who started the program from the desktop,
// where nobody reads the error stream.
constexpr char kNoWebViewText[] =
    "This build of Nerith has no web view: it cannot show its window.";
constexpr wchar_t kNoWebViewWide[] =
    L"This build of Nerith has no web view: it cannot show its window.";

}  // namespace

int run_event_loop(App&, std::function<void(App&, RunEvent)>) {
  mark_main_thread();
  std::fprintf(stderr, "error while running the application: %s\n", kNoWebViewText);
  std::fflush(stderr);
  // Work posted meanwhile (a later launch's hand-over) still runs while the box is open.
  ::MessageBoxW(nullptr, kNoWebViewWide, L"Nerith", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  return 101;
}

}  // namespace nerith::shell
