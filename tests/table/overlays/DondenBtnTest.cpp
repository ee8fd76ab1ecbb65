/*
 * Follows the exchange button from hidden to offered to used up. Show offers it, a tap sends the
 * request to the recording controller, and SubCount takes one off the remaining count and updates
 * the label. Once the count reaches zero, the button hides and Show no longer brings it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/DondenBtn.h"
#include "table/overlays/DondenBtnContent.h"
#include "table/overlays/RecordingTableCommands.h"

namespace mj {
namespace {

class DondenBtnTest : public ::testing::Test {
 protected:
  // The button is a reference and has to be bound here; it is declared last so that the world and
  // the commands exist when Build runs.
  DondenBtnTest() : button(DondenBtnContent::Build(world, world.CreateObject("Game"), commands)) {}

  // What the player sees: the label, or "hidden".
  std::string Shown() {
    run.Step();
    if (!button.object().activeInHierarchy()) {
      return "hidden";
    }
    return button.dondenText()->GetComponent<TextLabel>()->text();
  }

  HeadlessRunner run;
  World& world = run.world();
  test::RecordingTableCommands commands;
  DondenBtn& button;
};

TEST_F(DondenBtnTest, HiddenUntilOfferedAndATapAsksForTheExchange) {
  EXPECT_EQ(Shown(), "hidden");
  // A hidden button cannot be touched.
  run.TapObject(button.object());
  EXPECT_TRUE(commands.calls.empty());

  button.Show();
  EXPECT_EQ(Shown(), DondenBtnContent::kFirstLabel);
  EXPECT_TRUE(run.backend().ShowsText(DondenBtnContent::kFirstLabel));
  run.TapObject(button.object());
  EXPECT_EQ(commands.calls, std::vector<std::string>{"sendDonden"});

  button.Close();
  EXPECT_EQ(Shown(), "hidden");
}

TEST_F(DondenBtnTest, CountsFiveExchangesThenStaysHidden) {
  button.Show();
  const char* expected[] = {"交換4", "交換3", "交換2", "交換1", "hidden", "hidden"};
  for (const char* want : expected) {
    button.SubCount();
    // The count goes from 5 to 0 in five calls. The sixth has to leave it at 0 instead of counting
    // below.
    EXPECT_EQ(Shown(), want) << "left " << int{button.count()};
  }
  EXPECT_EQ(button.count(), 0);
  button.Show();
  EXPECT_EQ(Shown(), "hidden");
}

TEST_F(DondenBtnTest, ExchangeWhileHiddenShowsTheNewCountWhenOffered) {
  // Counting down must not reveal a button that has not been offered, but the new label has to be
  // ready when it is.
  button.SubCount();
  EXPECT_EQ(Shown(), "hidden");
  button.Show();
  EXPECT_EQ(Shown(), "交換4");
}

}  // namespace
}  // namespace mj
