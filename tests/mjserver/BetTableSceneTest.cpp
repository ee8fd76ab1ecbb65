// The client's real bet-table scene, headless, on a signed-in link to the real server: its
// start asks for a seat, and a second person at the same stake makes the table.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "app/GameDataManager.h"
#include "app/IInterstitial.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "scenes/Odds.h"
#include "scenes/OddsContent.h"

namespace mj {
namespace {

using GDM = GameDataManager;
using SC = ServerCode;

struct ShownInterstitial : IInterstitial {
  void LoadAd() override {}
  bool isLoaded() const override { return true; }
  void ShowAd() override {}
  bool isPlayOK() const override { return false; }
  void ClearPlayOK() override {}
};

TEST(BetTableScene, StartAtTheSameStakeAsAnotherPersonSeatsBothAtOneTable) {
  test::RunningServer server;
  test::Client player(server), other(server);
  ASSERT_TRUE(player.SignIn(test::Guid(30)));
  ASSERT_TRUE(other.SignIn(test::Guid(31)));
  GDM::ResetToStartValues();
  // The lobby's request; its answer sets what the scene starts from.
  player.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
  auto access = player.Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess);
  ASSERT_TRUE(access);
  GDM::g_maxBet = *access->GetInt(SC::AccessKey::kMaxBet);
  GDM::g_BigMunkun = *access->GetBool(SC::AccessKey::kBigMunkun);
  GDM::g_score = *access->GetInt(SC::AccessKey::kSilverCoin);

  other.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
  ASSERT_TRUE(other.Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess));
  other.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{4}}});

  HeadlessRunner run;
  World& world = run.world();
  ShownInterstitial ad;
  Odds::oldsec = 0;
  world.resources().RegisterClip(Odds::kMusicPath, 30.0f);
  world.prefs().SetInt(Odds::kBetPref, 4);
  SceneObject& root = world.CreateObject("Odds");
  Odds* odds = &OddsContent::Build(world, root, player.net(), &ad, {});
  run.Step();
  odds->pressStart();
  ASSERT_TRUE(player.WaitFor([&] {
    run.Step();
    return odds->m_gotoScene() == Scenes::Game;
  }));
  EXPECT_EQ(GDM::g_score, 1000);
  EXPECT_FALSE(GDM::g_BigMunkun);
  ASSERT_TRUE(other.Take(SC::Ev::kBetTable, SC::BetTableEv::kSeat));
  EXPECT_TRUE(player.WaitFor([&] { return server.Logged("seated together at stake 4") == 1; }));
  GDM::ResetToStartValues();
}

}  // namespace
}  // namespace mj
