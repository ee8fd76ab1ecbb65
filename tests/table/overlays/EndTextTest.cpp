/*
 * Checks the words that fly in from the side, hold for a time that depends on their kind, and
 * disappear. Show places the word and sets its text, size and height; each frame then moves it one
 * step until it lands and the hold begins. isOK turns true when the hold is over, while Close
 * hides the word early without reporting it as finished.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/EndText.h"
#include "table/overlays/EndTextContent.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

// Exact in binary, so that accumulated frame times hit no limit by rounding; one flight step
// per frame.
constexpr float kFrame = 1.0f / 64.0f;

class EndTextTest : public ::testing::Test {
 protected:
  EndTextTest() : word(EndTextContent::Build(world, world.CreateObject("Game"))) {}

  TextLabel& Label() { return *UiCanvas::TextOf(word.object()); }

  HeadlessRunner run;
  World& world = run.world();
  EndText& word;
};

// One row per kind and player: what Show should set, and how long the word should stay after
// landing.
struct Flight {
  END_TEXT kind;
  std::uint8_t pid;
  const char* text;
  int holdFrames;  // frames from arriving until gone
  int fontSize;
  float y;
  bool fire;
};

TEST(EndTextFlight, FliesInHoldsAndGoes) {
  const float y0 = EndTextContent::kPosition.y;
  // At 64 frames a second 1.8 s is 115.2 frames, so the 116th is the first to pass it; 1.2 s gives
  // 76.8 and so 77, and 1.4 s gives 89.6 and so 90.
  const Flight cases[] = {
      {END_TEXT::LU, 0, "流局", 116, EndTextContent::kFontSize, y0, false},  // > 1.8 s
      {END_TEXT::ZM, 0, "自摸", 77, EndTextContent::kFontSize, y0, true},    // > 1.2 s
      {END_TEXT::HU, 0, "胡", 90, EndTextContent::kFontSize, y0, true},      // > 1.4 s
      {END_TEXT::HU, 1, "胡", 90, 80, y0 + 150.0f, true},
      {END_TEXT::LU, 1, "流局", 116, 80, y0 + 150.0f, false},
  };
  for (const Flight& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " for player " + std::to_string(c.pid));
    // A new world for each case keeps the size and height set for player 1 from reaching the next
    // case.
    HeadlessRunner fresh;
    EndText& w = EndTextContent::Build(fresh.world(), fresh.world().CreateObject("Game"));
    SceneObject& o = w.object();
    fresh.Step();
    EXPECT_FALSE(o.activeInHierarchy());

    w.Show(c.kind, c.pid);
    EXPECT_EQ(o.localPosition().x, EndText::kStartX);
    EXPECT_EQ(o.localPosition().y, c.y);
    EXPECT_EQ(UiCanvas::TextOf(o)->fontSize(), c.fontSize);
    fresh.Step(kFrame);
    EXPECT_EQ(o.localPosition().x, EndText::kStartX + 20.0f);
    EXPECT_TRUE(fresh.backend().ShowsText(c.text));
    EXPECT_EQ(w.fire()->activeInHierarchy(), c.fire);

    // 60 steps reach 0; the one that passes it lands the word.
    int frames = 1;
    while (w.state() == EndText::RUN && frames < 500) {
      fresh.Step(kFrame);
      ++frames;
    }
    EXPECT_EQ(frames, 61);
    // The step past 0 is set back to exactly 0, so the word does not rest 20 units too far.
    EXPECT_EQ(o.localPosition().x, 0.0f);
    EXPECT_EQ(o.localPosition().y, c.y);

    frames = 0;
    while (!w.isOK() && frames < 500) {
      fresh.Step(kFrame);
      ++frames;
      if (!w.isOK()) {
        // The word has to stay drawn in every frame of the hold, not just at its start.
        EXPECT_TRUE(fresh.backend().ShowsText(c.text)) << frames;
      }
    }
    EXPECT_EQ(frames, c.holdFrames);
    fresh.Step(kFrame);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_TRUE(fresh.backend().Texts().empty());
  }
}

TEST_F(EndTextTest, DrawsAtItsFontSizeInDesignPixels) {
  word.Show(END_TEXT::ZM, 0);
  run.Steps(61, kFrame);
  ASSERT_EQ(word.state(), EndText::END);
  // The canvas maps design pixels to world units; the text still draws at its font size.
  EXPECT_FLOAT_EQ(Label().object().lossyScale().y, 1.0f);
  // 64 design pixels make one world unit, so the position is scaled down while the label's own
  // scale cancels that out.
  EXPECT_FLOAT_EQ(word.object().position().y, EndTextContent::kPosition.y / 64.0f);
  EXPECT_EQ(Label().text(), "自摸");
}

TEST_F(EndTextTest, ALongFrameStepsOnceAndCloseHides) {
  word.Show(END_TEXT::HU, 0);
  // Half a second would be worth 32 frames, but a frame never moves the word more than one step of
  // 20.
  run.Step(0.5f);
  EXPECT_EQ(word.object().localPosition().x, EndText::kStartX + 20.0f);
  word.Close();
  run.Step(kFrame);
  EXPECT_TRUE(run.backend().Texts().empty());
  EXPECT_FALSE(word.isOK());
}

}  // namespace
}  // namespace mj
