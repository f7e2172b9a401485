// A drag over a window as the page hears it: enter once, over with every motion, leave only when
// something was inside, and the drop with its paths.

#include "shell/file_drop.h"

#include <gtest/gtest.h>

#include "support/test_app.h"

namespace nerith::shell {
namespace {

using Events = std::vector<std::pair<std::string, std::string>>;

std::pair<std::string, std::string> drop_event(const std::string& type, int x, int y,
                                               std::vector<std::string> paths = {}) {
  Json paths_json = Json::array();
  for (const auto& path : paths) paths_json.push_back(path);
  return {"file-drop",
          Json{{"type", type}, {"paths", paths_json}, {"position", {{"x", x}, {"y", y}}}}.dump()};
}

TEST(FileDropEvents, FollowTheDragFromEnterToDrop) {
  testing::RecordingWindow window;
  FileDropEvents drops(window);
  drops.leave();  // nothing inside yet: no event
  drops.motion(10, 20);
  drops.motion(11, 21);
  drops.leave();
  drops.motion(12, 22);
  drops.leave();
  drops.drop({"/home/u/ü 日.md", "/home/u/b.md"}, 12, 22);
  drops.leave();
  EXPECT_EQ(
      window.events(),
      (Events{drop_event("enter", 10, 20), drop_event("over", 10, 20), drop_event("over", 11, 21),
              drop_event("leave", 0, 0), drop_event("enter", 12, 22), drop_event("over", 12, 22),
              drop_event("leave", 0, 0),
              drop_event("drop", 12, 22, {"/home/u/ü 日.md", "/home/u/b.md"})}));
}

TEST(FileDropPayload, ReplacesTextThatIsNotUtf8) {
  EXPECT_EQ(file_drop_payload("drop", {"/a/\xff.md"}, 1, 2), R"({"type":"drop","paths":["/a/)"
                                                             "\xEF\xBF\xBD"
                                                             R"(.md"],"position":{"x":1,"y":2}})");
}

}  // namespace
}  // namespace nerith::shell
