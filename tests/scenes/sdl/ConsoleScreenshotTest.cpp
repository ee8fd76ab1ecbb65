// The operator console and the house advertisement's overlay as they are seen.
#include <string>
#include <vector>

#include "engine/Button.h"
#include "net/NetService.h"
#include "scenes/GM.h"
#include "scenes/GMContent.h"
#include "scenes/SceneText.h"
#include "scenes/sdl/SceneShot.h"
#include "services/HouseAdOverlay.h"
#include "services/HouseAdOverlayContent.h"

namespace mj {
namespace {

class ConsoleScreenshotTest : public test::SceneShot {
 protected:
  // Outlives the world, which the base tears down first.
  NetService ps_;
};

TEST_F(ConsoleScreenshotTest, ConsoleShowsItsEntriesButtonsAndReport) {
  SceneObject& root = world_->CreateObject("GM");
  GM& gm = GMContent::Build(*world_, root, ps_);
  Frames();
  gm.m_conErrDialog->SetActive(false);
  SceneText::Set(gm.m_DataText, "線上人數: 12\n進行中牌局: 3");
  Frames();
  Keep("console");
  ExpectCovered();
  ExpectChinese(ExpectTextsDrawn(root));
  for (const char* name :
       {GMContent::kSendMessageBtn, GMContent::kKickAllBtn, GMContent::kGetDataBtn,
        GMContent::kMaintainBtn, GMContent::kGiftEvent0Btn, GMContent::kGiftMinuteBtn,
        GMContent::kAdsInterModeBtn, GMContent::kExitBtn}) {
    const Button* b = root.FindComponentIn<Button>(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(Coloured(FaceAt(b->object(), 0, 18))) << name;
  }
  // The entries are light, so typed text reads dark on them.
  const SDL_Point entry = Screen(*gm.m_inputMessage);
  EXPECT_GT(PixelAt(entry.x - 200, entry.y).Sum(), 600);

  gm.m_conErrDialog->SetActive(true);
  Frames();
  Keep("console-connection-error");
  EXPECT_EQ(ExpectTextsDrawn(*gm.m_conErrDialog).size(), 2u);
}

TEST_F(ConsoleScreenshotTest, HouseAdCoversTheSceneWithItsCaptionAndClose) {
  HouseAdOverlay& ad = HouseAdOverlayContent::Build(*world_, {.rewarded = true, .seconds = 5.0f},
                                                    [](AdShowCompletionState) {});
  Frames();
  Keep("house-ad");
  ExpectCovered();
  const std::vector<std::string> shown = ExpectTextsDrawn(ad.object());
  EXPECT_GE(shown.size(), 4u);  // the caption, the hint, the countdown, the close control
  const SceneObject* close = ad.object().FindDescendant("CloseBtn");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(Coloured(FaceAt(*close, 0, 22)));
}

}  // namespace
}  // namespace mj
