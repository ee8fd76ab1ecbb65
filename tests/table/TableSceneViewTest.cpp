/*
 * Checks the scene view at its two extremes: with no scene objects at all, and with just the two
 * ready marks bound to real objects in a headless world.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/TableSceneView.h"

namespace mj {
namespace {

TEST(TableSceneViewTest, AMissingOverlayCountsAsDoneSoNoStateWaitsForIt) {
  TableSceneView view;
  const std::array<std::uint8_t, 16> list{};
  view.TimeCount(10);
  view.CommandDialog(CMD::CLOSE);
  view.CommandDialog(true, false, false, false, false);
  view.ShowTingBox(0, list);
  view.ShowTingmark(0);
  view.SoundHit();
  // The turn flow waits on these answers, so a false for an absent overlay would hold the table in
  // that state for good.
  EXPECT_TRUE(view.DondenAniOK());
  EXPECT_TRUE(view.MagicKindOK());
  EXPECT_TRUE(view.MagicCardOK());
  EXPECT_TRUE(view.LastOpportunityOK());
  EXPECT_TRUE(view.EndTextOK());
  EXPECT_FALSE(view.TingmarkShown(0));
}

TEST(TableSceneViewTest, ReadyMarksShowAndHide) {
  HeadlessRunner run;
  SceneObject& mine = run.world().CreateObject("Tingmark");
  SceneObject& theirs = run.world().CreateObject("ETingmark");
  // Both marks start hidden, so the one that becomes visible was switched on by the view.
  mine.SetActive(false);
  theirs.SetActive(false);
  TableSceneView view({.m_Tingmark = &mine, .m_ETingmark = &theirs});
  view.ShowTingmark(ITableScene::kOpponent);
  EXPECT_FALSE(view.TingmarkShown(ITableScene::kMe));
  EXPECT_TRUE(view.TingmarkShown(ITableScene::kOpponent));
  view.HideTingmark(ITableScene::kOpponent);
  EXPECT_FALSE(theirs.activeSelf());
}

}  // namespace
}  // namespace mj
