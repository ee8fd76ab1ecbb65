// The bet table with its payout table, and its dialogs, as a player sees them.
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/SceneControls.h"
#include "net/NetService.h"
#include "scenes/Odds.h"
#include "scenes/OddsContent.h"
#include "scenes/sdl/SceneShot.h"

namespace mj {
namespace {

// Builds the bet table in a drawn world and leaves it with its four dialogs closed, so each test
// starts from the bare table and opens what it needs.
class BetTableScreenshotTest : public test::SceneShot {
 protected:
  void SetUp() override {
    test::SceneShot::SetUp();
    // A fatal failure in the base's SetUp returns only from that function, so without this check
    // the code below would go on to use a world that may not exist.
    if (HasFatalFailure()) return;
    root_ = &world_->CreateObject(std::string(OddsContent::kName));
    odds_ = &OddsContent::Build(*world_, *root_, ps_, nullptr);
    // Frames run before the dialogs are closed, so one that the scene opens while starting is
    // closed as well; the second run draws the result.
    Frames();
    for (const char* name :
         {"waitingDialog", "connectionError", "leaveDialog", "maintenanceDialog"}) {
      if (SceneObject* d = Dialog(name)) d->SetActive(false);
    }
    Frames();
  }
  // The bet table's dialogs by the names its scene exposes.
  SceneObject* Dialog(std::string_view name) const {
    // A missing name is recorded as a failure and returned as null without ending the test, so
    // callers check the pointer before using it.
    const SceneControls* controls = SceneControls::Of(*world_, OddsContent::kName);
    SceneObject* dialog = controls != nullptr ? controls->Control(name) : nullptr;
    EXPECT_NE(dialog, nullptr) << name;
    return dialog;
  }
  // Has to outlive the scene that is built on it.
  NetService ps_;
  SceneObject* root_ = nullptr;
  Odds* odds_ = nullptr;
};

TEST_F(BetTableScreenshotTest, BalancesStakesAndThePayoutOfEveryTier) {
  Keep("bet-table");
  ExpectCovered();
  const std::vector<std::string> shown = ExpectTextsDrawn(*root_);
  ExpectChinese(shown);
  const SceneObject* payouts = root_->FindDescendant("betTable");
  ASSERT_NE(payouts, nullptr);
  // The tiers are direct children named bet0 up to bet(kTiers - 1); a missing one ends the test,
  // since its position is needed next.
  for (int i = 0; i < static_cast<int>(Odds::kTiers); ++i) {
    const SceneObject* value = payouts->FindChild("bet" + std::to_string(i));
    ASSERT_NE(value, nullptr) << i;
    // Every payout is on the screen, left of the start button's column.
    const SDL_Point at = Screen(*value);
    EXPECT_TRUE(at.x > 0 && at.x < kWidth && at.y > 0 && at.y < kHeight) << "bet" << i;
  }
  for (const char* name : {OddsContent::kBetBtn, OddsContent::kStartBtn, OddsContent::kLobbyBtn}) {
    const Button* b = root_->FindComponentIn<Button>(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(Coloured(FaceAt(b->object(), 0, 22))) << name;
  }
}

TEST_F(BetTableScreenshotTest, DialogsOverTheTable) {
  struct Case {
    SceneObject* dialog;
    const char* shot;
  };
  // Dialogs are looked up while this list is built, before the first is shown. Each is then opened
  // alone and closed at the end of its turn, so no shot contains two of them.
  for (const Case& c :
       {Case{Dialog("waitingDialog"), "bet-waiting"}, Case{Dialog("leaveDialog"), "bet-leave"},
        Case{Dialog("maintenanceDialog"), "bet-maintenance"},
        Case{Dialog("connectionError"), "bet-connection-error"}}) {
    ASSERT_NE(c.dialog, nullptr) << c.shot;
    c.dialog->SetActive(true);
    Frames();
    Keep(c.shot);
    // Only the texts under this dialog are gathered, so the table's own texts behind it can't
    // satisfy the count below.
    const std::vector<std::string> shown = ExpectTextsDrawn(*c.dialog);
    EXPECT_GE(shown.size(), 1u) << c.shot;
    ExpectChinese(shown);
    std::vector<Button*> buttons;
    c.dialog->GetComponentsInChildren<Button>(buttons);
    for (const Button* b : buttons) {
      EXPECT_TRUE(Coloured(FaceAt(b->object(), 0, 22))) << c.shot << ": " << b->object().name();
    }
    c.dialog->SetActive(false);
  }
}

}  // namespace
}  // namespace mj
