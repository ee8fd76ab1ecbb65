// The table scene as the scene table builds it: its cards wear the tint of the hand's kind.
#include <gtest/gtest.h>

#include <vector>

#include "app/GameDataManager.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "scenes/GameScenes.h"
#include "scenes/Odds.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

using GDM = GameDataManager;

// However the player came to the table: by the bet table, whose look sets the tint, or by a
// sign-in straight back to a running hand, which skips the bet table and leaves whatever tint
// the last one set (the default after a fresh start).
TEST(TableTintTest, EveryCardWearsTheTintOfTheHandsKindWithoutTheBetTable) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big slam" : "ordinary");
    GDM::ResetToStartValues();
    GDM::m_CardColor = (big ? Odds::kOrdinaryLook : Odds::kBigLook).card;
    GDM::g_BigMunkun = big;  // as the login reply's hand keys set it
    NetService ps;
    HeadlessRunner run;
    CardTemplateBuilder::RegisterAll(run.world().resources());
    SceneObject& root = run.world().CreateObject("Game");
    GameScenes::BuildTable(run.world(), root, ps);
    run.Step();
    std::vector<CardObj*> cards;
    root.GetComponentsInChildren(cards, true);
    ASSERT_GT(cards.size(), 100u);
    const Color want = (big ? Odds::kBigLook : Odds::kOrdinaryLook).card;
    std::size_t other = 0;
    for (const CardObj* card : cards) other += card->color() == want ? 0 : 1;
    EXPECT_EQ(other, 0u) << "of " << cards.size() << " cards";
  }
  GDM::ResetToStartValues();
}

}  // namespace
}  // namespace mj
