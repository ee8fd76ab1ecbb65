/*
 * Drives the rolling text line with fixed half-second frames and checks its position, its queue
 * and its hiding. The fixture builds a hidden strip with a message below it; Show starts the roll
 * or queues the text, and each Step moves the line. Calls from another thread go through the
 * world's dispatcher and take effect on a later frame. That is why the last tests destroy the
 * panel between the post and the frame that runs it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "scenes/TextRollPanel.h"

namespace mj {
namespace {

// 0.5 s frames move the line by exactly 50 units: a text takes 39 frames to cross.
constexpr float kFrame = 0.5f;
// The line starts at x = 480 and loses 50 a frame: after 38 frames it is at -1420 and still
// rolling, after 39 it would be at -1470 and the text has ended.
constexpr int kFramesPerText = 39;

class TextRollPanelTest : public ::testing::Test {
 protected:
  TextRollPanelTest() {
    strip = &world.CreateObject("RollPanel");
    message = &strip->CreateChild("Message");
    // Differs from the start of a roll on every axis, so the test sees Show set all three
    // coordinates.
    message->SetLocalPosition({12.0f, 7.0f, -3.0f});
    label = &message->AddComponent<TextLabel>("");
    panel = &strip->AddComponent<TextRollPanel>(message);
    strip->SetActive(false);
  }

  float X() const { return message->localPosition().x; }

  // Frames until the line shows another text or the panel hides; -1 when neither within limit.
  int FramesUntilChange(int limit = 200) {
    // A change is seen by comparing texts, so two equal texts in a row would count as one; the
    // tests queue different ones.
    const std::string before = label->text();
    for (int n = 1; n <= limit; ++n) {
      run.Step(kFrame);
      if (!strip->activeSelf() || label->text() != before) {
        return n;
      }
    }
    return -1;
  }

  HeadlessRunner run;
  World& world = run.world();
  SceneObject* strip = nullptr;
  SceneObject* message = nullptr;
  TextLabel* label = nullptr;
  TextRollPanel* panel = nullptr;
};

TEST_F(TextRollPanelTest, TextsRollOneAfterAnotherThenThePanelHides) {
  panel->Show("first");
  EXPECT_TRUE(strip->activeSelf());
  EXPECT_EQ(panel->stage(), TextRollPanel::MRoll::ROLL);
  EXPECT_EQ(label->text(), "first");
  EXPECT_EQ(message->localPosition(), Vector3(480.0f, 0.0f, 0.0f));
  run.Step(kFrame);
  panel->Show("second");
  run.Step(kFrame);
  panel->Show("third");
  EXPECT_EQ(label->text(), "first");
  // The text that is rolling is not counted, only the two that wait.
  EXPECT_EQ(panel->queued(), 2u);
  EXPECT_FLOAT_EQ(X(), 380.0f);

  // Two of the 39 frames were already spent between the calls to Show, which leaves 37.
  EXPECT_EQ(FramesUntilChange(), kFramesPerText - 2);
  EXPECT_EQ(label->text(), "second");
  // The next text is put at the start in the frame that ends the last one, and first moves a frame
  // later.
  EXPECT_EQ(X(), 480.0f);
  EXPECT_EQ(message->localPosition().y, 0.0f);
  EXPECT_EQ(FramesUntilChange(), kFramesPerText);
  EXPECT_EQ(label->text(), "third");
  EXPECT_EQ(X(), 480.0f);
  EXPECT_TRUE(strip->activeSelf());

  EXPECT_EQ(FramesUntilChange(), kFramesPerText);
  EXPECT_FALSE(strip->activeSelf());
  EXPECT_EQ(panel->stage(), TextRollPanel::MRoll::NONE);
  EXPECT_EQ(panel->queued(), 0u);
  run.Step(kFrame);
  EXPECT_FALSE(run.backend().ShowsText("third"));
}

TEST_F(TextRollPanelTest, TextAfterTheLastOneEndedStartsAtOnce) {
  panel->Show("old");
  EXPECT_EQ(FramesUntilChange(), kFramesPerText);
  ASSERT_FALSE(strip->activeSelf());

  panel->Show("new");
  EXPECT_TRUE(strip->activeSelf());
  EXPECT_EQ(label->text(), "new");
  EXPECT_EQ(X(), 480.0f);
  run.Step(kFrame);
  EXPECT_TRUE(run.backend().ShowsText("new"));
  EXPECT_FLOAT_EQ(X(), 430.0f);
}

TEST_F(TextRollPanelTest, ShowFromAnotherThreadWaitsForTheNextFrame) {
  std::thread pump([this] { panel->Show("broadcast"); });
  // Joined before the checks, so Show has returned and the unchanged panel proves that its work
  // was put off.
  pump.join();
  EXPECT_FALSE(strip->activeSelf());
  EXPECT_EQ(panel->stage(), TextRollPanel::MRoll::NONE);

  run.Step(kFrame);
  EXPECT_TRUE(strip->activeSelf());
  EXPECT_EQ(label->text(), "broadcast");
  EXPECT_EQ(panel->stage(), TextRollPanel::MRoll::ROLL);
}

// Removes the panel during a frame while a pump thread posts to it, as a scene change would.
class RemoveWhilePumping : public Component {
 public:
  explicit RemoveWhilePumping(TextRollPanel* p) : panel(p) {}

 protected:
  void Awake() override { SetUpdating(true); }
  void Update() override {
    // The object is freed only at the end of the frame, so the thread below can still call Show
    // through the pointer. The join keeps that call inside this Update.
    world().Destroy(panel->object());
    std::thread pump([p = panel] { p->Show("late"); });
    pump.join();
    // Runs once: a second Update would use a panel that has been freed.
    SetUpdating(false);
  }

 private:
  TextRollPanel* panel;
};

TEST_F(TextRollPanelTest, ShowPostedForAPanelThatIsGoneIsDropped) {
  // Posted, then the panel is destroyed before the post runs.
  std::thread pump([this] { panel->Show("early"); });
  pump.join();
  world.Destroy(*strip);
  run.Step(kFrame);
  // The strip was never shown, so the search has to include inactive objects to prove it is gone.
  EXPECT_EQ(world.FindIncludingInactive("RollPanel"), nullptr);
  EXPECT_FALSE(run.backend().ShowsText("early"));

  // Posted in the frame at whose end the panel is freed; it runs on the next frame.
  SceneObject& other = world.CreateObject("RollPanel");
  SceneObject& line = other.CreateChild("Message");
  line.AddComponent<TextLabel>("");
  auto& second = other.AddComponent<TextRollPanel>(&line);
  world.CreateObject("scene").AddComponent<RemoveWhilePumping>(&second);
  run.Step(kFrame);
  // The post from Update is still waiting after this frame, when its panel no longer exists; the
  // next frame takes it off the queue.
  EXPECT_EQ(world.dispatcher().pending(), 1u);
  run.Step(kFrame);
  EXPECT_EQ(world.dispatcher().pending(), 0u);
  EXPECT_EQ(world.FindIncludingInactive("RollPanel"), nullptr);
}

}  // namespace
}  // namespace mj
