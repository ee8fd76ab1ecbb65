/*
 * Drives the fully built table scene headless, as a server and a player would: encoded records go
 * in through doEvent, taps and the back key through the runner, and button clicks straight to the
 * buttons. The fixture builds the scene and steps it once before a test begins. Tests then step
 * the runner where the scene needs frames to react, and read the outcome from Game, its dialogs
 * and its marks.
 */
#include <gtest/gtest.h>

#include "app/GameDataManager.h"
#include "components/PopIn.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/RecordCodec.h"
#include "protocol/StartMJ13Data.h"
#include "table/Game.h"
#include "table/GameContent.h"
#include "table/TableAudio.h"
#include "table/TableLayout.h"
#include "table/TableSceneView.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/ComDialog.h"
#include "table/overlays/Reciprocal.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

using enum CARD_POSTURE;

// Wraps a record the way the table receives it: the record's code as a byte under key 0, the
// record itself as a nested table under key 1.
ParameterTable Event5(std::uint8_t code, ParameterTable record) {
  return {{0, code}, {1, NestedTable(std::move(record))}};
}

// The whole table scene, headless, on a connection service without a link.
class GameContentTest : public ::testing::Test {
 protected:
  GameContentTest() {
    // The player state and the shared click are static and outlast a test, so both are reset
    // before the scene is built.
    GameDataManager::ResetToStartValues();
    TableAudio::ForgetSharedClick();
    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -40.0f});
    eye.AddComponent<Camera>();
    game = &GameContent::Build(world, world.CreateObject("GameScene"), service);
    run.Step();
  }
  ~GameContentTest() override { GameDataManager::ResetToStartValues(); }

  void Tap(const CardObj* card) {
    run.TapWorld(card->object().position().xy());
    run.Step();
  }

  // Declared before run, and so destroyed after the world whose scene was given this service.
  NetService service;
  HeadlessRunner run;
  // Bound to run's world, so it must stay declared below run.
  World& world = run.world();
  Game* game = nullptr;
};

TEST_F(GameContentTest, ADealThroughTheExchangeAndAPongOnTheBuiltScene) {
  StartMJ13Data deal;
  // Thirteen cards. The two 31s at indexes 9 and 10 are the pair that the later PongValue of 31
  // refers to.
  deal.HandCards[0] = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 31, 33, 34};
  game->doEvent(5, Event5(2, RecordCodec::Encode(deal)));
  // The deal spreads over many frames, so the state is polled with a bound instead of after a
  // fixed count.
  ASSERT_TRUE(run.StepUntil([&] { return game->m_Turn.State == Game::GAME_CHANGE; }, 2000));
  EXPECT_TRUE(game->cmdDialog->changeMes()->activeInHierarchy());
  EXPECT_TRUE(game->TimeBox->object().activeSelf());

  CardObj* third = game->m_Layout->CardList()[3];
  Tap(third);
  EXPECT_EQ(third->getPosture(), INVERTED);
  // Closing the dialog ends the exchange within the call; no frame is needed before the state
  // reads GAME_WAIT.
  game->cmdCloseBtn();
  EXPECT_EQ(game->m_Turn.State, Game::GAME_WAIT);

  CheckMJ13Data check;
  check.PongValue = 31;
  check.OutCard = 31;
  // doEvent only queues the record, and a frame takes it up, hence the steps before the menu is
  // checked.
  game->doEvent(5, Event5(4, RecordCodec::Encode(check)));
  run.Steps(2);
  EXPECT_EQ(game->m_Turn.State, Game::MENU_SELECT);
  Button* pong = game->cmdDialog->actionButtons()[1];
  // The click below goes straight to the button and not through a screen position, so its
  // visibility has to be checked separately.
  ASSERT_TRUE(pong->object().activeInHierarchy());
  pong->Click();
  EXPECT_EQ(game->m_Turn.State, Game::GAME_PONG_OUT_SELECT);
  EXPECT_EQ(game->m_Turn.m_Player[0].EPGCardid, 3);
}

TEST_F(GameContentTest, TheBackKeyOpensTheLeaveDialogWhichCanBeDismissed) {
  run.backend().PressBack();
  run.Step();
  ASSERT_TRUE(game->exitDialog->activeSelf());
  GameContent::CancelButton(*game->exitDialog)->Click();
  EXPECT_FALSE(game->exitDialog->activeSelf());
  ASSERT_NE(GameContent::ConfirmButton(*game->conErrDialog), nullptr);
}

TEST_F(GameContentTest, BothReadyMarksPopInWhenShownAndComeToRest) {
  TableSceneView view({.m_Tingmark = game->m_Tingmark, .m_ETingmark = game->m_ETingmark});
  for (int side : {ITableScene::kMe, ITableScene::kMe + 1}) {
    SceneObject* mark = side == ITableScene::kMe ? game->m_Tingmark : game->m_ETingmark;
    ASSERT_FALSE(view.TingmarkShown(side));
    // Read before the mark is shown, because showing it enlarges the scale at once.
    const Vector3 rest = mark->localScale();
    const PopIn* pop = mark->GetComponent<PopIn>();
    ASSERT_NE(pop, nullptr) << mark->name();
    EXPECT_FALSE(pop->playing());

    view.ShowTingmark(side);
    ASSERT_TRUE(pop->playing());
    // The mark must be larger than at rest both before and after the first frame, so that it is
    // not seen at its final size before the pop.
    EXPECT_GT(mark->localScale().x, rest.x);
    run.Step();
    EXPECT_GT(mark->localScale().x, rest.x);
    EXPECT_TRUE(run.StepUntil([&] { return !pop->playing(); }, 60)) << mark->name();
    EXPECT_EQ(mark->localScale(), rest);
    EXPECT_FLOAT_EQ(UiCanvas::TextOf(*mark)->color().a, 1.0f);
    EXPECT_TRUE(view.TingmarkShown(side));
  }
}

}  // namespace
}  // namespace mj
