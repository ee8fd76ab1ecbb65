/*
 * Builds the cards of one table in a headless world, with a turn and recorders beside them, so
 * that code working on the hand can be tested without a server. The constructor resets the global
 * game data, registers the card templates, builds the layout from them and runs one frame; a
 * derived fixture can then use the layout at once.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "RecordingTableScene.h"
#include "app/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "protocol/RecordCodec.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/TableTurn.h"
#include "table/overlays/CardAnimate.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {

// A table's cards in a headless world, the hand's state, and recorders for the overlays and
// the link: what the hand's collaborators work on.
class TableFixture : public ::testing::Test {
 protected:
  static constexpr float dt = HeadlessRunner::kFrameTime;

  TableFixture() {
    GameDataManager::ResetToStartValues();
    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -20.0f});
    eye.AddComponent<Camera>();
    table = &world.CreateObject("Game");
    layout = &TableLayoutContent::Build(world, *table, CardTemplateBuilder::kCardObjPath);
    run.Step(dt);
  }
  // The game data is global to the process, so it is reset here as well and no test leaves its
  // values to the next.
  ~TableFixture() override { GameDataManager::ResetToStartValues(); }

  template <class R>
  static ParameterTable Table(const R& record) {
    return RecordCodec::Encode(record);
  }
  // Asks for activity in the whole hierarchy, so a card under a hidden parent counts as hidden.
  static bool Shown(const CardObj* card) { return card->object().activeInHierarchy(); }
  MJ13TwoClient& me() { return turn.m_Player[0]; }
  MJ13TwoClient& opponent() { return turn.m_Player[1]; }
  // Lists the code in each hand slot in order, whether or not the card is shown.
  std::vector<std::uint8_t> MyCodes() const {
    std::vector<std::uint8_t> out;
    for (const CardObj* c : layout->CardList()) out.push_back(c->GetCard());
    return out;
  }

  HeadlessRunner run;
  // Bound to the runner's world, so run has to stay declared before it.
  World& world = run.world();
  SceneObject* table = nullptr;
  TableLayout* layout = nullptr;
  TableTurn turn;
  CardAnimate cardAni;
  RecordingTableScene scene;
  RecordingTableLink link;
};

}  // namespace mj
