/*
 * Plays the seat exchange animation frame by frame and checks where the cards of both rows are
 * along the way. Two trains of thirteen backs leave their rows in opposite directions, turn, and
 * run in along the other row until the rows have swapped. Movement starts only after a first wait
 * and then goes on one step per frame, so the tests count frames to count steps. Show starts or
 * restarts the run, status and moveState tell the phase, and isOK reports the end one frame after
 * the last step.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/GameDataManager.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/DondenAni.h"
#include "table/overlays/DondenAniContent.h"

namespace mj {
namespace {

constexpr const char* kCardTemplate = CardTemplateBuilder::kCardObjPath;
constexpr Color kGreen{0.2f, 0.7f, 0.3f, 1.0f};
// Exact in binary, so that accumulated frame times hit no limit by rounding.
constexpr float kFrame = 1.0f / 64.0f;

// x and y are built up from repeated steps and get a tolerance, while z stays fixed and is
// compared exactly. A null card ends only this helper; the calling test goes on.
void ExpectAt(const CardObj* card, Vector3 want, const std::string& what) {
  ASSERT_NE(card, nullptr) << what;
  const Vector3 p = card->object().localPosition();
  EXPECT_NEAR(p.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(p.y, want.y, 1e-4f) << what;
  EXPECT_EQ(p.z, want.z) << what;
}

class DondenAniTest : public ::testing::Test {
 protected:
  DondenAniTest() {
    GameDataManager::ResetToStartValues();
    GameDataManager::m_CardColor = kGreen;
    CardTemplateBuilder::RegisterAll(world.resources());
    auto built = DondenAniContent::Build(world, world.CreateObject("Game"), kCardTemplate);
    EXPECT_TRUE(built.ok()) << built.error();
    // A gtest ASSERT can't be used in a constructor, so a failed build leaves a null pointer,
    // which the tests check before using it.
    ani = built.ok() ? *built : nullptr;
  }
  ~DondenAniTest() override { GameDataManager::ResetToStartValues(); }

  // Frames until the next step, and the step itself.
  void FirstStep() {
    run.Steps(3, kFrame);  // 3/64 s: not yet past the first 0.05 s
    ASSERT_EQ(ani->status(), DondenAni::MOVE);
    ExpectAt(ani->cardA(0), DondenAni::OwnRow(0), "head before the first step");
    // The fourth frame brings the time to 4/64 = 0.0625 s, past the 0.05 s, and makes exactly one
    // step.
    run.Step(kFrame);
  }

  // After the exchange card i of one side stands at place i of the other, so the order within a
  // row is kept.
  void ExpectOnRows(bool swapped) {
    for (int i = 0; i < DondenAni::kRowSize; ++i) {
      const std::string n = std::to_string(i);
      ExpectAt(ani->cardA(i), swapped ? DondenAni::OpponentRow(i) : DondenAni::OwnRow(i), "a" + n);
      ExpectAt(ani->cardB(i), swapped ? DondenAni::OwnRow(i) : DondenAni::OpponentRow(i), "b" + n);
    }
  }

  int CardsShown() const {
    int shown = 0;
    for (int i = 0; i < DondenAni::kRowSize; ++i) {
      // Counts cards that are visible through their parents, so hiding the animation object alone
      // brings the count to 0.
      shown += ani->cardA(i)->object().activeInHierarchy() ? 1 : 0;
      shown += ani->cardB(i)->object().activeInHierarchy() ? 1 : 0;
    }
    return shown;
  }

  HeadlessRunner run;
  World& world = run.world();
  DondenAni* ani = nullptr;
};

TEST_F(DondenAniTest, MadeHiddenWithTwentySixTintedBacksOnTheRows) {
  ASSERT_NE(ani, nullptr);
  run.Step();
  EXPECT_FALSE(ani->object().activeSelf());
  EXPECT_EQ(CardsShown(), 0);
  EXPECT_EQ(ani->status(), DondenAni::NONE);
  ExpectOnRows(false);
  const CardObj* card = ani->cardB(12);
  EXPECT_EQ(card->object().parent(), &ani->object());
  EXPECT_EQ(card->object().localScale(), Vector3::One());
  EXPECT_EQ(card->getPosture(), CARD_POSTURE::INVERTED);
  EXPECT_EQ(card->GetCard(), 0);
  EXPECT_EQ(card->color(), kGreen);
  const SceneObject* tint = card->picture()->FindChild("color");
  EXPECT_EQ(tint->GetComponent<SpriteRenderer>()->sprite(), "card/fall/back");
  EXPECT_EQ(tint->GetComponent<SpriteRenderer>()->color(), kGreen);
}

TEST_F(DondenAniTest, TrainsRiseThenRunAlongTheRowsAndEndSwapped) {
  ASSERT_NE(ani, nullptr);
  ani->Show();
  EXPECT_EQ(ani->background()->localPosition(), DondenAni::kBackShown);
  EXPECT_EQ(CardsShown(), 26);
  FirstStep();

  // Step 1: the heads moved and the second card took the head's old place.
  ExpectAt(ani->cardA(0), {-4.4f, -2.8f, -10.0f}, "a head");
  ExpectAt(ani->cardB(0), {4.4f, 2.7f, -10.0f}, "b head");
  ExpectAt(ani->cardA(1), DondenAni::OwnRow(0), "a second");
  ExpectAt(ani->cardA(2), DondenAni::OwnRow(1), "a third");
  ExpectAt(ani->cardB(1), DondenAni::OpponentRow(0), "b second");

  // Starts at 1 because FirstStep already made one. From here each 1/64 s frame makes one step, so
  // frames and steps count alike.
  int steps = 1;
  while (ani->moveState() == 0 && steps < 100) {
    run.Step(kFrame);
    ++steps;
  }
  EXPECT_EQ(steps, 15);
  // Off the screen at the top and bottom, back in on the other row.
  ExpectAt(ani->cardA(0), {-4.4f, 3.4f, -10.0f}, "a head turned");
  ExpectAt(ani->cardB(0), {4.4f, -3.5f, -10.0f}, "b head turned");
  // The followers trail the head, so the second card is still on its way up when the head has
  // turned.
  ExpectAt(ani->cardA(1), {-4.4f, 6.3f, -10.0f}, "a second still rising");

  run.Step(kFrame);
  ++steps;
  // Along the row a step is 0.65, which takes the head from -4.4 to -3.75.
  ExpectAt(ani->cardA(0), {-3.75f, 3.4f, -10.0f}, "a head along the row");
  ExpectAt(ani->cardB(0), {3.75f, -3.5f, -10.0f}, "b head along the row");
  while (ani->status() == DondenAni::MOVE && steps < 100) {
    run.Step(kFrame);
    ++steps;
  }
  // 15 steps for the rise and 14 along the row.
  EXPECT_EQ(steps, 29);
  EXPECT_EQ(ani->status(), DondenAni::END);
  EXPECT_FALSE(ani->isOK());
  ExpectOnRows(true);

  run.Step(kFrame);
  EXPECT_TRUE(ani->isOK());
  // Further frames must not move the cards or hide them; the animation stays up until Close is
  // called.
  run.Steps(5, kFrame);
  ExpectOnRows(true);
  EXPECT_EQ(CardsShown(), 26);

  ani->Close();
  run.Step();
  EXPECT_FALSE(ani->object().activeSelf());
  EXPECT_EQ(CardsShown(), 0);
  EXPECT_EQ(ani->background()->localPosition(), DondenAni::kBackAway);
  EXPECT_TRUE(run.backend().Sprites().empty());
}

TEST_F(DondenAniTest, ShownAgainAfterCloseStartsFromTheRows) {
  ASSERT_NE(ani, nullptr);
  ani->Show();
  // Stops in mid-run, with cards already off their rows, so that Show has to put them back itself.
  run.Steps(10, kFrame);
  ani->Close();
  ani->Show();
  EXPECT_EQ(ani->status(), DondenAni::MOVE);
  EXPECT_EQ(ani->moveState(), 0);
  ExpectOnRows(false);
  // The time restarts too: the first 0.05 s pass without a step.
  FirstStep();
  ExpectAt(ani->cardA(1), DondenAni::OwnRow(0), "a second");
}

TEST_F(DondenAniTest, AtAQuarterOfTheFrameRateOneStepPerFourFrames) {
  ASSERT_NE(ani, nullptr);
  ani->Show();
  // Steps only come once 0.05 s have passed; a slow frame steps once.
  run.Step(0.25f);
  ExpectAt(ani->cardA(0), {-4.4f, -2.8f, -10.0f}, "one step");
  int frames = 1;
  while (!ani->isOK() && frames < 100) {
    run.Step(0.25f);
    ++frames;
  }
  // The same 29 steps as at the faster rate, plus the one frame in which isOK turns true.
  EXPECT_EQ(frames, 30);
}

TEST(DondenAniContentTest, RefusesAPathWithoutACardTemplate) {
  HeadlessRunner run;
  World& world = run.world();
  SceneObject& parent = world.CreateObject("Game");
  // The first path has no template at all; the second has one, but without a card on it. Both fail
  // before anything is attached to the parent.
  EXPECT_FALSE(DondenAniContent::Build(world, parent, "Prefabs/Nothing").ok());
  world.resources().CreateTemplate("Prefabs/Plain");
  EXPECT_FALSE(DondenAniContent::Build(world, parent, "Prefabs/Plain").ok());
  EXPECT_EQ(parent.childCount(), 0u);
}

}  // namespace
}  // namespace mj
