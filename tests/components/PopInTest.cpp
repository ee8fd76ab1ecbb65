#include <gtest/gtest.h>

#include "components/PopIn.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

namespace mj {
namespace {

constexpr Vector3 kRest{0.5f, 0.5f, 1.0f};
constexpr float kFrame = 1.0f / 16.0f;  // exact in binary, so the frame count is too

// A mark with its text on a child, as the table's marks are made, shown after building.
class PopInTest : public ::testing::Test {
 protected:
  PopInTest() {
    mark.SetLocalScale(kRest);
    label.SetAlpha(0.8f);
    mark.SetActive(false);
    pop = &mark.AddComponent<PopIn>();
    run.Step();
  }

  float Scale() const { return mark.localScale().x / kRest.x; }

  HeadlessRunner run;
  SceneObject& mark = run.world().CreateObject("Mark");
  TextLabel& label = mark.CreateChild("Label").AddComponent<TextLabel>("聽");
  PopIn* pop = nullptr;
};

TEST_F(PopInTest, GrowsInFromLargeAndClearAndSettlesAtRest) {
  mark.SetActive(true);
  EXPECT_TRUE(pop->playing());
  EXPECT_FLOAT_EQ(Scale(), PopIn::kStartScale);
  EXPECT_FLOAT_EQ(label.color().a, 0.0f);

  float lastScale = Scale();
  float lastAlpha = label.color().a;
  int frames = 0;
  while (pop->playing() && frames < 100) {
    run.Step(kFrame);
    ++frames;
    EXPECT_LT(Scale(), lastScale) << "frame " << frames;
    EXPECT_GT(label.color().a, lastAlpha) << "frame " << frames;
    lastScale = Scale();
    lastAlpha = label.color().a;
  }
  // 0.3 s in frames of 1/16 s.
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(mark.localScale(), kRest);
  EXPECT_FLOAT_EQ(label.color().a, 0.8f);

  // At rest it stays put frame after frame.
  run.Steps(5, kFrame);
  EXPECT_FALSE(pop->playing());
  EXPECT_EQ(mark.localScale(), kRest);
  EXPECT_FLOAT_EQ(label.color().a, 0.8f);
}

TEST_F(PopInTest, HiddenMidwayRestsAtOnceAndShowingAgainStartsOver) {
  mark.SetActive(true);
  run.Steps(2, kFrame);
  ASSERT_TRUE(pop->playing());
  mark.SetActive(false);
  EXPECT_FALSE(pop->playing());
  EXPECT_EQ(mark.localScale(), kRest);
  EXPECT_FLOAT_EQ(label.color().a, 0.8f);

  // The rest state is not taken from a half-grown showing.
  mark.SetActive(true);
  EXPECT_FLOAT_EQ(Scale(), PopIn::kStartScale);
  run.Steps(10, kFrame);
  EXPECT_EQ(mark.localScale(), kRest);
  EXPECT_FLOAT_EQ(label.color().a, 0.8f);
}

TEST_F(PopInTest, AFrameLongerThanTheAnimationEndsIt) {
  mark.SetActive(true);
  run.Step(1.0f);
  EXPECT_FALSE(pop->playing());
  EXPECT_EQ(mark.localScale(), kRest);
}

}  // namespace
}  // namespace mj
