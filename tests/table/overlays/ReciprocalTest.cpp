/*
 * Drives the countdown clock with frames of chosen length and checks the number it shows, the
 * seconds it holds and whether its box is still visible. MakeClock builds the small object tree
 * and must run before Shown, which reads the pointers it sets. GO starts or restarts a count,
 * frames advance it, and it ends either by running out, which hides the whole box, or by STOP,
 * which hides only the number and its backing.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/Reciprocal.h"

namespace mj {
namespace {

// The table's TimeBox: a number on a backing.
class ReciprocalTest : public ::testing::Test {
 protected:
  Reciprocal& MakeClock(bool startHidden = false) {
    box = &world.CreateObject("TimeBox");
    // The box is hidden before the component is added, so in this case the clock has never been
    // active when GO is called.
    if (startHidden) {
      box->SetActive(false);
    }
    back = &box->CreateChild("TimeBack");
    back->AddComponent<SpriteRenderer>("clock/back");
    text = &box->CreateChild("TimeText");
    label = &text->AddComponent<TextLabel>("");
    return box->AddComponent<Reciprocal>(text, back);
  }

  // What the player sees: "" when the number is hidden, "gone" when the whole clock is.
  std::string Shown() const {
    if (!box->activeSelf()) {
      return "gone";
    }
    // Number and backing must be switched together; a lone backing would fail here in whichever
    // test asks.
    EXPECT_EQ(text->activeSelf(), back->activeSelf());
    return text->activeSelf() ? label->text() : "";
  }

  HeadlessRunner run;
  World& world = run.world();
  SceneObject* box = nullptr;
  SceneObject* back = nullptr;
  SceneObject* text = nullptr;
  TextLabel* label = nullptr;
};

TEST_F(ReciprocalTest, CountsDownShowingOnlyTheLastFiveSeconds) {
  Reciprocal& clock = MakeClock();
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(clock.status(), Reciprocal::S_NONE);

  clock.GO(10);
  EXPECT_EQ(Shown(), "");
  // One entry per second: the first four frames leave 9, 8, 7 and 6, all above five and so not
  // shown, and the tenth reaches 0 and hides the box.
  const char* expected[] = {"", "", "", "", "5", "4", "3", "2", "1", "gone"};
  for (const char* want : expected) {
    run.Step(1.0f);
    EXPECT_EQ(Shown(), want) << "seconds left " << clock.seconds();
  }
  EXPECT_EQ(clock.status(), Reciprocal::S_NONE);
  run.Step(5.0f);
  EXPECT_EQ(Shown(), "gone");
  EXPECT_TRUE(run.backend().Texts().empty());
}

TEST_F(ReciprocalTest, ShortCountShowsAtOnce) {
  Reciprocal& clock = MakeClock();
  clock.GO(3);
  EXPECT_EQ(Shown(), "3");
  run.Step(0.5f);
  EXPECT_TRUE(run.backend().ShowsText("3"));
}

TEST_F(ReciprocalTest, LongFrameCountsOneSecondAndCarriesTheRest) {
  Reciprocal& clock = MakeClock();
  clock.GO(5);
  // 2.5 s takes off one second and keeps 1.5 s. The next frame makes that 1.51 s, so the count
  // drops to 3 with 0.51 s kept, too little for the frame after.
  run.Step(2.5f);
  EXPECT_EQ(Shown(), "4");
  run.Step(0.01f);
  EXPECT_EQ(Shown(), "3");
  run.Step(0.01f);
  EXPECT_EQ(Shown(), "3");
  EXPECT_EQ(clock.seconds(), 3);
}

TEST_F(ReciprocalTest, GoWhileRunningRestartsTheSecond) {
  Reciprocal& clock = MakeClock();
  clock.GO(5);
  run.Step(0.9f);
  clock.GO(8);
  EXPECT_EQ(Shown(), "");
  // Had the earlier 0.9 s been kept, this frame would bring it to 1.8 s and the count would
  // already be 7.
  run.Step(0.9f);
  EXPECT_EQ(clock.seconds(), 8);
  run.Step(0.1f);
  EXPECT_EQ(clock.seconds(), 7);
}

TEST_F(ReciprocalTest, StopHidesTheNumberButNotTheClock) {
  Reciprocal& clock = MakeClock();
  clock.GO(4);
  run.Step(1.0f);
  EXPECT_EQ(Shown(), "3");
  clock.STOP();
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(box->activeSelf());
  run.Step(3.0f);
  // The count is frozen by STOP, not cleared, and GO replaces it.
  EXPECT_EQ(clock.seconds(), 3);
  clock.GO(5);
  EXPECT_EQ(Shown(), "5");
}

TEST_F(ReciprocalTest, ClockHiddenSinceCreationShowsOnGo) {
  Reciprocal& clock = MakeClock(/*startHidden=*/true);
  clock.GO(2);
  EXPECT_EQ(Shown(), "2");
  run.Step(1.0f);
  EXPECT_EQ(Shown(), "1");
  run.Step(1.0f);
  EXPECT_EQ(Shown(), "gone");
}

TEST_F(ReciprocalTest, GoWithNothingToCountStops) {
  Reciprocal& clock = MakeClock();
  clock.GO(0);
  EXPECT_EQ(clock.status(), Reciprocal::S_NONE);
  EXPECT_EQ(Shown(), "");
  clock.GO(-3);
  run.Step(2.0f);
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(clock.status(), Reciprocal::S_NONE);
}

}  // namespace
}  // namespace mj
