// The table scene as the scene table builds it: a broadcast reaches a player in mid-hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "protocol/ServerCode.h"
#include "scenes/GameScenes.h"
#include "scenes/TextRollPanel.h"
#include "table/Game.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "wire/ParameterTable.h"

namespace mj {
namespace {

TEST(TableRollingMessageTest, ARollingMessageInMidHandScrollsAcrossTheTable) {
  NetService ps;  // outlives the scene, whose controller removes its handlers
  HeadlessRunner run;
  CardTemplateBuilder::RegisterAll(run.world().resources());
  SceneObject& root = run.world().CreateObject("Game");
  Game& game = GameScenes::BuildTable(run.world(), root, ps);
  run.Step();
  auto* panel = root.GetComponentInChildren<TextRollPanel>(true);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->object().activeSelf());

  const std::string notice = "伺服器將於 5 分鐘後維修";
  game.doEvent(ServerCode::Ev::kBroadcast,
               ParameterTable{{ServerCode::kSubCodeKey, ServerCode::BroadcastEv::kRollingMessage},
                              {1, notice}});
  run.Step();
  EXPECT_TRUE(panel->object().activeInHierarchy());
  EXPECT_EQ(panel->message()->GetComponent<TextLabel>()->text(), notice);
}

}  // namespace
}  // namespace mj
