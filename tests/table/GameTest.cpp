/*
 * Feeds server events to the table's controller by calling doEvent directly and checks how it
 * reacts. Table messages (event 5) wait in RecvMJData until a frame takes one, while events 4 and
 * 7 take effect during the call itself. The tests therefore mix doEvent, button methods and
 * run.Step(), then read the turn state, the queue, the wallet values in GameDataManager and the
 * counters of the recording interstitial.
 */
#include <gtest/gtest.h>

#include "RecordingInterstitial.h"
#include "app/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "protocol/RecordCodec.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "table/Game.h"
#include "table/TableAudio.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

// Wraps a record in the envelope of a table message: key 0 holds the code as a byte, key 1 the
// record as a nested table. The byte type matters, because an envelope whose code is a 32-bit
// integer is discarded.
ParameterTable Event5(std::uint8_t code, ParameterTable record) {
  return {{0, code}, {1, NestedTable(std::move(record))}};
}

// A table scene in a headless world, on a connection service that has no link: what it sends
// is dropped, what it receives the test hands to its event handler.
class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    GameDataManager::ResetToStartValues();
    TableAudio::ForgetSharedClick();
    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -20.0f});
    eye.AddComponent<Camera>();
    SceneObject& scene = world.CreateObject("Game");
    // The scene stays inactive until the controller's fields are set, so that its start-up already
    // finds the dialogs and the interstitial.
    scene.SetActive(false);
    SceneObject& cards = world.CreateObject("CardCollect", &scene);
    exitDialog = &world.CreateObject("exitDialog", &scene);
    conErrDialog = &world.CreateObject("conErrDialog", &scene);
    conErrDialog->SetActive(false);
    game = &scene.AddComponent<Game>(service);
    game->gCardCollect = &cards;
    game->m_Layout = &TableLayoutContent::Build(world, cards, CardTemplateBuilder::kCardObjPath);
    game->exitDialog = exitDialog;
    game->conErrDialog = conErrDialog;
    game->AdsInterstital = &ad;
    scene.SetActive(true);
  }
  // The wallet values are static and would otherwise carry over into the next test.
  ~GameTest() override { GameDataManager::ResetToStartValues(); }

  // Only queues the deal; the hand changes when a later frame takes the message.
  void Deal() {
    StartMJ13Data deal;
    deal.HandCards[0] = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33, 34};
    game->doEvent(5, Event5(2, RecordCodec::Encode(deal)));
  }
  void OpponentDraws() {
    TipsMJ13Data tips;
    tips.pid = 1;
    tips.kind = TipsMJ13Data::DRAW;
    tips.card = 9;
    game->doEvent(5, Event5(13, RecordCodec::Encode(tips)));
  }

  NetService service;  // outlives the scene, as the process's one does
  // Declared before world, which is a reference into it.
  HeadlessRunner run;
  World& world = run.world();
  RecordingInterstitial ad;
  Game* game = nullptr;
  SceneObject* exitDialog = nullptr;
  SceneObject* conErrDialog = nullptr;
};

// The first frame takes the deal and leaves the draw queued. The draw then waits through the
// deal's animation and the exchange, until the state is GAME_WAIT again.
TEST_F(GameTest, MessagesWaitForTheDealAndTheExchangeThenComeOnePerFrame) {
  EXPECT_FALSE(exitDialog->activeSelf());  // hidden when the scene starts
  Deal();
  OpponentDraws();
  run.Step();
  EXPECT_TRUE(game->m_ReadyOk);
  EXPECT_EQ(game->m_Turn.State, Game::ANI_CARDDEAL);
  EXPECT_EQ(game->RecvMJData.size(), 1u);
  ASSERT_TRUE(run.StepUntil([&] { return game->m_Turn.State == Game::GAME_CHANGE; }, 2000));
  run.Steps(10);
  EXPECT_EQ(game->RecvMJData.size(), 1u);  // held back while the exchange is chosen

  // Closing the exchange changes the state at once, but the queued draw is applied only by the
  // next frame.
  game->cmdCloseBtn();
  EXPECT_EQ(game->m_Turn.State, Game::GAME_WAIT);
  run.Step();
  EXPECT_EQ(game->m_Turn.State, Game::GAME_WAIT_E_PICK);
  EXPECT_TRUE(game->RecvMJData.empty());
}

// The code here is a 32-bit 2, not a byte. The bad entry uses up a whole frame, so the deal behind
// it is still queued after the first step.
TEST_F(GameTest, AnEntryWithoutACodeIsLostAndTheNextFrameTakesTheNext) {
  game->doEvent(5, ParameterTable{{0, std::int32_t{2}}});
  Deal();
  run.Step();
  EXPECT_EQ(game->m_Turn.State, Game::GAME_WAIT);
  EXPECT_EQ(game->RecvMJData.size(), 1u);
  run.Step();
  EXPECT_EQ(game->m_Turn.State, Game::ANI_CARDDEAL);
}

TEST_F(GameTest, TheReleaseStoresTheWalletAndLetsTheBackKeyLeaveForTheBetTable) {
  run.backend().PressBack();
  run.Step();
  EXPECT_TRUE(exitDialog->activeSelf());
  EXPECT_EQ(ad.shown, 0);

  // A release cut short keeps what it read and releases nothing.
  game->doEvent(4, ParameterTable{{0, std::uint8_t{1}}, {1, std::int32_t{7}}, {2, true}});
  // No frame runs in between: keys 1 and 2 are stored as they are read, and the missing key 3
  // stops the release before cantoOdds is set.
  EXPECT_EQ(GameDataManager::g_maxBet, 7);
  EXPECT_TRUE(GameDataManager::g_BigMunkun);
  EXPECT_FALSE(game->cantoOdds);

  game->doEvent(4, ParameterTable{{0, std::uint8_t{1}},
                                  {1, std::int32_t{5}},
                                  {2, false},
                                  {3, std::int32_t{1200}},
                                  {4, std::int32_t{30}},
                                  {5, std::int32_t{40}}});
  EXPECT_EQ(GameDataManager::g_score, 1200);
  EXPECT_EQ(GameDataManager::g_goldcoin, 30);
  EXPECT_EQ(GameDataManager::g_giftSilverCoin, 40);
  EXPECT_TRUE(game->cantoOdds);

  // The same key that only opened the dialog before now leaves, because cantoOdds is set.
  run.backend().PressBack();
  run.Step();
  EXPECT_EQ(game->m_Turn.State, Game::GAME_EXIT);
  EXPECT_EQ(ad.shown, 1);
  EXPECT_EQ(game->m_gotoScene(), Scenes::Odds);
}

TEST_F(GameTest, TheExitsGoThroughTheInterstitial) {
  EXPECT_EQ(ad.loads, 1);  // loaded once, when the scene starts
  game->exitBtn();
  EXPECT_EQ(game->m_gotoScene(), Scenes::Lobby);
  // A later exit replaces the scene asked for and shows the interstitial again, hence two
  // showings.
  game->AccExitBtn();
  EXPECT_EQ(game->m_gotoScene(), Scenes::Odds);
  EXPECT_EQ(game->m_Turn.State, Game::GAME_EXIT);
  EXPECT_EQ(ad.shown, 2);
  // After a lost connection none, unless the ad's settings allow one.
  game->disOKBtn();
  EXPECT_EQ(game->m_gotoScene(), Scenes::Login);
  EXPECT_EQ(ad.shown, 2);
  ad.afterError = true;
  game->disOKBtn();
  EXPECT_EQ(ad.shown, 3);
}

// Text reaches the panel only with byte code 1 and a string under key 1; the other code and the
// missing text are ignored.
TEST_F(GameTest, RollingMessagesGoToThePanel) {
  std::vector<std::string> rolled;
  game->m_TextRollPanel = [&](std::string text) { rolled.push_back(std::move(text)); };
  game->doEvent(7, ParameterTable{{0, std::uint8_t{1}}, {1, std::string("公告")}});
  game->doEvent(7, ParameterTable{{0, std::uint8_t{2}}, {1, std::string("x")}});
  game->doEvent(7, ParameterTable{{0, std::uint8_t{1}}});
  EXPECT_EQ(rolled, (std::vector<std::string>{"公告"}));
}

}  // namespace
}  // namespace mj
