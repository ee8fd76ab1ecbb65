/*
 * Plays the table scene against a scripted server over a real link, so messages pass through the
 * connection service instead of being handed to doEvent. A test writes a ServerScript and gives it
 * to Play, which connects first and then builds and activates the scene. After that the server and
 * the scene must both be advanced: one test leaves this to RunUntilDone, the other steps each by
 * hand so that it can pause the scene in between.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "support/ScriptedServer.h"
#include "table/Game.h"
#include "table/TableAudio.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

using test::ExpectedOperation;
using test::ScriptedServer;
using test::ServerScript;

// A table scene on a real link to a scripted server, connected before the scene starts as the
// sign-in scene leaves it.
class GameOverLinkTest : public ::testing::Test {
 protected:
  // A method and not the constructor, since each test brings its own script and an ASSERT can only
  // stand in a function that returns void.
  void Play(ServerScript script) {
    GameDataManager::ResetToStartValues();
    TableAudio::ForgetSharedClick();
    server = std::make_unique<ScriptedServer>(std::move(script));
    ASSERT_TRUE(server->ConnectClient(service));

    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -20.0f});
    eye.AddComponent<Camera>();
    SceneObject& scene = world.CreateObject("Game");
    // The scene stays inactive until Game has its card parent and layout, so that it does not
    // start with those fields unset.
    scene.SetActive(false);
    SceneObject& cards = world.CreateObject("CardCollect", &scene);
    game = &scene.AddComponent<Game>(service);
    game->gCardCollect = &cards;
    game->m_Layout = &TableLayoutContent::Build(world, cards, CardTemplateBuilder::kCardObjPath);
    scene.SetActive(true);
  }
  ~GameOverLinkTest() override {
    // The link is closed while the server and the scene still exist; the members are destroyed
    // only after this body.
    service.Disconnect();
    GameDataManager::ResetToStartValues();
  }

  NetService service;
  std::unique_ptr<ScriptedServer> server;
  HeadlessRunner run;
  World& world = run.world();
  Game* game = nullptr;
};

TEST_F(GameOverLinkTest, ReadyOnTheFirstFrameThenADrawnCardLeftAloneIsDiscardedAtTheLimit) {
  CheckMJ13Data check;
  check.PickCard = 35;
  ServerScript script;
  // Ready must come within 5 frames. Nothing taps a card, so the discard has to come from the game
  // itself, and it gets 700 frames instead of the default 300.
  script.ExpectReady(5)
      .SendTable(ServerMJ13Code::CHECK, check)
      .Expect(ExpectedOperation::TableWhere<SelectMJ13Data>(
                  ClientMJ13Code::OWN_TURN,
                  [](const SelectMJ13Data& s) {
                    // Only the action and the first parameter are checked; 35 is the card set in
                    // PickCard above.
                    return s.Action == SelectMJ13Data::DISCARD && s.SelectParameter[0] == 35;
                  },
                  "the discard of the drawn card"),
              700);
  Play(std::move(script));
  ASSERT_TRUE(server->RunUntilDone([&] { run.Step(); }, 2000)) << server->Failures().front();
  EXPECT_EQ(game->m_Turn.State, Game::GAME_WAIT);
}

TEST_F(GameOverLinkTest, WhilePausedThePumpThreadQueuesMessagesThatApplyAfterResume) {
  TipsMJ13Data draw;
  draw.pid = 1;
  draw.kind = TipsMJ13Data::DRAW;
  draw.card = 9;
  ServerScript script;
  // The Wait keeps the server from sending the draw right after the ready message, which leaves
  // the test time to pause the scene first.
  script.ExpectReady(5)
      .Wait(5)
      .SendTable(ServerMJ13Code::TIPS, draw)
      .SendAccess(3, false, 900, 8, 0);
  Play(std::move(script));
  for (int i = 0; i < 100 && server->CurrentStep() == 0; ++i) {
    server->Step();
    run.Step();
  }
  ASSERT_EQ(server->CurrentStep(), 1u);  // the ready message is in

  run.backend().SetPaused(true);
  run.Step();  // the pause reaches the scene
  // The scene gets no frames in this loop, so the bound is wall-clock time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Only the server is stepped here. The access event is sent last, so once cantoOdds is set the
  // draw before it has been sent too.
  while (!game->cantoOdds && std::chrono::steady_clock::now() < until) {
    server->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(game->cantoOdds);
  // 900 is the silver coin argument of SendAccess: this event is applied during the pause, while
  // the draw waits in the queue.
  EXPECT_EQ(GameDataManager::g_score, 900);
  EXPECT_EQ(game->m_Turn.State, Game::GAME_WAIT);  // nothing is applied off the main thread

  run.backend().SetPaused(false);
  run.Step();
  run.Step();
  EXPECT_EQ(game->m_Turn.State, Game::GAME_WAIT_E_PICK);
  EXPECT_TRUE(game->RecvMJData.empty());
}

}  // namespace
}  // namespace mj
