/*
 * Process entry: on Windows it first attaches to the parent console, then defers to run.
 */
#include "lib/startup.h"

#ifdef _WIN32
#include "shell/platform/windows/parent_console.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  nerith::windows_platform::attach_parent_console();
#endif
  return nerith::run(argc, argv);
}
