// The sign-in scene and the announcement loading scene as a player sees them.
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "engine/Button.h"
#include "net/NetService.h"
#include "scenes/LoadingLobbyContent.h"
#include "scenes/Login.h"
#include "scenes/LoginContent.h"
#include "scenes/sdl/SceneShot.h"

namespace mj {
namespace {

// Fixture for the scenes a player meets before the lobby. The settings and the net service are its
// own members, and each test passes the ones its scene needs to Build.
class SignInScreenshotTest : public test::SceneShot {
 protected:
  // Points the web host at this machine, so a request made from this setting does not leave it.
  SignInScreenshotTest() { settings_.webHost = "http://127.0.0.1:1"; }
  AppSettings settings_;
  NetService ps_;
};

TEST_F(SignInScreenshotTest, ButtonsWithFacesOverAPaintedBackground) {
  SceneObject& root = world_->CreateObject(std::string(LoginContent::kName));
  Login& login = LoginContent::Build(*world_, root, ps_, settings_, nullptr);
  // Hidden before the first frames, because an open dialog dims the scene and stands over the
  // buttons examined below.
  login.m_loginDialog->SetActive(false);
  Frames();
  Keep("sign-in");
  ExpectCovered();
  for (const char* name : {LoginContent::kGoogleBtn, LoginContent::kDeviceBtn,
                           LoginContent::kKolbBtn, LoginContent::kExitBtn}) {
    const Button* button = root.FindComponentIn<Button>(name);
    ASSERT_NE(button, nullptr) << name;
    // Away from the caption: the face's own colour.
    EXPECT_TRUE(test::SceneShot::Coloured(FaceAt(button->object(), 0, 22))) << name;
  }
  // The operator's corner stays invisible: the same there as just beside it.
  const SDL_Point gm = Screen(root.FindComponentIn<Button>(LoginContent::kGMBtn)->object());
  // Compares the sum of the channels at the button's centre with that 60 pixels to its left. The
  // painted background may differ a little between the two, hence a tolerance and not equality.
  EXPECT_LT(std::abs(PixelAt(gm.x, gm.y).Sum() - PixelAt(gm.x - 60, gm.y).Sum()), 60);
  ExpectChinese(ExpectTextsDrawn(root));
}

TEST_F(SignInScreenshotTest, MessageDialogStandsOutOfTheScene) {
  SceneObject& root = world_->CreateObject(std::string(LoginContent::kName));
  Login& login = LoginContent::Build(*world_, root, ps_, settings_, nullptr);
  Frames();
  login.m_loginDialog->SetActive(true);
  login.m_message->SetText("登入失敗, 請稍後再試");
  Frames();
  Keep("sign-in-dialog");
  const std::vector<std::string> texts = ExpectTextsDrawn(*login.m_loginDialog);
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_TRUE(Coloured(FaceAt(*login.m_okBtn, 0, 22)));
  // The scene round the dialog is dimmed, its panel framed in gold.
  const SDL_Point c = Screen(*login.m_loginDialog);
  // 129 pixels above the dialog's centre lies the top edge of its frame; strong red and green with
  // weaker blue is taken as gold.
  const test::Rgb frame = PixelAt(c.x, c.y - 129);
  EXPECT_TRUE(frame.r > 200 && frame.g > 170 && frame.b < 160) << frame.r << "," << frame.g;
  login.m_loginDialog->SetActive(false);
  Frames();
  // The same corner pixel is read with the dialog closed and then open, with frames between so
  // that each state is really drawn.
  const int lit = PixelAt(40, 40).Sum();
  login.m_loginDialog->SetActive(true);
  Frames();
  // Dimmed means below two thirds of the lit sum, in whole numbers: a lit 300 must fall under 200.
  EXPECT_LT(PixelAt(40, 40).Sum() * 3, lit * 2) << "the scene is not dimmed";
}

TEST_F(SignInScreenshotTest, LoadingSceneShowsItsCaptionOnAPaintedScreen) {
  SceneObject& root = world_->CreateObject(std::string(LoadingLobbyContent::kName));
  LoadingLobbyContent::Build(*world_, root, settings_);
  Frames();
  Keep("loading");
  ExpectCovered();
  const std::vector<std::string> texts = ExpectTextsDrawn(root);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], LoadingLobbyContent::kCaption);
}

}  // namespace
}  // namespace mj
