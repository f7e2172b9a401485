#pragma once
// Files dragged over a window reach its page as "file-drop" events (enter, over, leave, drop)
// instead of being opened by the web view. A host reports the drag's motion, its leaving and the
// drop with the dropped files' paths as UTF-8 text, in window coordinates.

#include <string>
#include <vector>

#include "shell/window.h"

namespace nerith::shell {

// The event's payload: {"type", "paths", "position": {"x", "y"}}.
std::string file_drop_payload(const std::string& type, const std::vector<std::string>& paths, int x,
                              int y);

// One window's drag in progress. Main thread only.
class FileDropEvents {
 public:
  explicit FileDropEvents(Window& window) : window_(window) {}

  // "enter" the first time, then "over" every time.
  void motion(int x, int y);
  // "leave" when a drag was inside; some toolkits send a leave just before every drop too, which
  // the page sees as the end of hovering.
  void leave();
  void drop(const std::vector<std::string>& paths, int x, int y);

 private:
  void emit(const std::string& type, const std::vector<std::string>& paths, int x, int y);

  Window& window_;
  bool inside_ = false;
};

}  // namespace nerith::shell
