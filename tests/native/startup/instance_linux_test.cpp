#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <thread>

#include "shell/single_instance.h"
#include "support/test_app.h"

namespace nerith::shell {
namespace {

using nerith::testing::TempDir;

TEST(SingleInstance, LaterLaunchHandsOverAndWaitsForTheAcknowledgement) {
  TempDir dir;
  auto first = claim_instance(dir.path(), {"/a", {"nerith"}});
  ASSERT_TRUE(first) << first.error();
  ASSERT_EQ(first->index(), 0u);
  auto listener = std::move(std::get<0>(*first));
  std::vector<HandOver> received;
  listener->start([&](HandOver h) { received.push_back(std::move(h)); });

  std::optional<Result<std::variant<std::unique_ptr<InstanceListener>, HandedOver>>> later;
  std::thread launch([&] {
    later.emplace(claim_instance(dir.path(), {"/b", {"nerith", "x.md"}}));
  });
  ASSERT_TRUE(nerith::testing::pump_until([&] { return !received.empty(); }));
  launch.join();
  ASSERT_TRUE(later && *later) << (later ? later->error() : "none");
  EXPECT_EQ((*later)->index(), 1u);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].cwd, "/b");
  EXPECT_EQ(received[0].args, (std::vector<std::string>{"nerith", "x.md"}));
  EXPECT_EQ(std::filesystem::status(dir.path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST(SingleInstance, StaleSocketOfAnEndedInstanceDoesNotBlockTheNextStart) {
  TempDir dir;
  {
    auto crashed = claim_instance(dir.path(), {"/", {"nerith"}});
    ASSERT_TRUE(crashed);
    // Its listener ends without removing the socket file, as after a crash.
  }
  ASSERT_TRUE(std::filesystem::exists(dir / "instance.sock"));
  auto next = claim_instance(dir.path(), {"/", {"nerith"}});
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(next->index(), 0u);
}

}  // namespace
}  // namespace nerith::shell
