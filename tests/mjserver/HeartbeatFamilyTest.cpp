// The heartbeat alone: each beat writes this server's row and reads the live servers back for
// the web host; a beat the store refuses is logged and leaves the list as it was.
#include <gtest/gtest.h>

#include "FamilyBed.h"
#include "families/HeartbeatFamily.h"

namespace mj::test {
namespace {

TEST(HeartbeatFamily, EachBeatAnnouncesThisServerAndAFailedOneLeavesTheListAsItWas) {
  auto config = FamilyBed::Config();
  config.heartbeatSeconds = 30;
  config.heartbeatLimitSeconds = 120;
  config.serverId = "here";
  config.publicIp = "10.1.1.1";
  FamilyBed bed(config);
  server::HeartbeatFamily heartbeat(bed.ctx());
  heartbeat.SetPort(7100);
  bed.SignedIn("player");
  ASSERT_TRUE(bed.store().inner().AnnounceServer({"other", "10.2.2.2:7200", 0, bed.nowSeconds}));

  const std::int64_t start = bed.nowMs;
  heartbeat.Tick(start);
  bed.Drain();
  auto live = bed.store().inner().LiveServers(bed.nowSeconds - 120);
  ASSERT_TRUE(live);
  ASSERT_EQ(live->size(), 2u);
  EXPECT_EQ(live->back(), (server::ServerRow{"here", "10.1.1.1:7100", 1, bed.nowSeconds}));
  auto handedOut = heartbeat.servers().Next();
  ASSERT_EQ(handedOut.size(), 2u);
  EXPECT_EQ(handedOut.back().port, 7200) << "the emptier last";

  // The store fails the next beat: logged, the list kept.
  bed.store().Fail("Heartbeat");
  heartbeat.Tick(start + 30'000 - 1);
  bed.Drain();
  EXPECT_EQ(bed.store().Calls("Heartbeat"), 1) << "not due yet";
  bed.nowSeconds += 30;
  heartbeat.Tick(start + 30'000);
  bed.Drain();
  EXPECT_EQ(bed.store().Calls("Heartbeat"), 2);
  EXPECT_EQ(bed.Logged("error: the heartbeat failed: the store is down"), 1u);
  EXPECT_EQ(heartbeat.servers().Next().size(), 2u);
  EXPECT_EQ(bed.Sample(R"(mjserver_store_seconds_count{purpose="session"})"), 2);
}

}  // namespace
}  // namespace mj::test
