/*
 * Turns one window's drag reports into "file-drop" events for its page, each carried as a JSON
 * payload. inside_ makes "enter" come once per hover and lets "leave" follow only after motion.
 */
#include "shell/file_drop.h"

#include "shell/json.h"

namespace nerith::shell {

std::string file_drop_payload(const std::string& type, const std::vector<std::string>& paths, int x,
                              int y) {
  return json_text({{"type", type}, {"paths", paths}, {"position", {{"x", x}, {"y", y}}}});
}

void FileDropEvents::motion(int x, int y) {
  if (!inside_) {
    inside_ = true;
    emit("enter", {}, x, y);
  }
  emit("over", {}, x, y);
}

void FileDropEvents::leave() {
  // A leave with no motion before it sends nothing, and the reported position is always 0, 0.
  if (inside_) emit("leave", {}, 0, 0);
  inside_ = false;
}

void FileDropEvents::drop(const std::vector<std::string>& paths, int x, int y) {
  emit("drop", paths, x, y);
}

void FileDropEvents::emit(const std::string& type, const std::vector<std::string>& paths, int x,
                          int y) {
  window_.deliver_event("file-drop", file_drop_payload(type, paths, x, y));
}

}  // namespace nerith::shell
