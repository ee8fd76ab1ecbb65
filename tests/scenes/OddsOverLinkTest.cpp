/*
 * Runs the bet table scene against a scripted server over a real connection, so that requests,
 * replies and a dropped link pass through the network code on their way to the scene. A script
 * lists the operations the server expects and what it sends back; Play connects the client before
 * it builds the scene. The tests then step server and scene until the script is done or a
 * condition holds, and check the player state in GameDataManager together with the scene's
 * objects.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "app/IInterstitial.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Dispatcher.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetPump.h"
#include "net/NetService.h"
#include "scenes/Odds.h"
#include "scenes/OddsContent.h"
#include "services/HouseAdNetwork.h"
#include "support/ScriptedServer.h"
#include "table/overlays/UiCanvas.h"
#include "util/TimeUtility.h"

namespace mj {
namespace {

using GDM = GameDataManager;
using test::ExpectedOperation;
using test::ScriptedServer;
using test::ServerScript;

// Reports an ad as loaded at all times, so leaving the scene takes the path that shows one; shown
// counts those calls.
struct FakeInterstitial : IInterstitial {
  void LoadAd() override {}
  bool isLoaded() const override { return true; }
  void ShowAd() override { ++shown; }
  bool isPlayOK() const override { return false; }
  void ClearPlayOK() override {}
  int shown = 0;
};

// Operation 4 with this sub-code and, when given, the stake under key 1 and nothing more.
ExpectedOperation BetTableOp(std::uint8_t sub, std::optional<std::int32_t> stake = {}) {
  return ExpectedOperation(
      4, sub,
      [stake](const ParameterTable& p) -> std::optional<std::string> {
        // The exact size rejects surplus keys: a stake of 4 calls for two keys, an operation
        // without a stake for one.
        const std::size_t keys = stake ? 2 : 1;
        if (p.size() != keys) return "has " + std::to_string(p.size()) + " keys";
        if (stake && p.GetInt(1) != stake) return std::string("has another stake");
        return std::nullopt;
      },
      "operation 4/" + std::to_string(sub));
}

// The bet table on a real link to a scripted server, connected before the scene starts as the
// sign-in scene leaves it.
class OddsOverLinkTest : public ::testing::Test {
 protected:
  // The scene reads the stored stake while it is built, so a test sets that preference before this
  // call. Coins are set after it, because the reset here would undo them.
  void Play(ServerScript script, const OddsContent::Video& video = {}) {
    GDM::ResetToStartValues();
    Odds::oldsec = 0;
    server = std::make_unique<ScriptedServer>(std::move(script));
    ASSERT_TRUE(server->ConnectClient(service));
    world.resources().RegisterClip(Odds::kMusicPath, 30.0f);
    SceneObject& root = world.CreateObject("Odds");
    odds = &OddsContent::Build(world, root, service, &ad, video);
  }
  ~OddsOverLinkTest() override {
    // The link goes down before the player state is put back, so the next test starts from the
    // reset values.
    service.Disconnect();
    GDM::ResetToStartValues();
  }
  Button& ButtonOf(const SceneObject& under, std::string_view name) {
    Button* b = under.FindComponentIn<Button>(name);
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }
  // Steps the server and the scene until pred holds; false after 2000 frames.
  bool Until(const std::function<bool()>& pred) {
    // The server steps before the scene in each round, so what it sends can be handled in the same
    // round.
    for (int i = 0; i < 2000; ++i) {
      if (pred()) return true;
      server->Step();
      run.Step();
    }
    // The last frame of the loop may have been the one that made pred true.
    return pred();
  }

  // Declared ahead of the runner and therefore destroyed after the world whose scene refers to it.
  NetService service;
  std::unique_ptr<ScriptedServer> server;
  HeadlessRunner run;
  World& world = run.world();
  FakeInterstitial ad;
  Odds* odds = nullptr;
};

TEST_F(OddsOverLinkTest, StartAsksForASeatWithTheStakeAndTheSeatLeadsToTheTable) {
  ServerScript script;
  // The reply carries the coins left under key 1, here 100 less the stake of 4, and the scene
  // stores that number as it is.
  script.Expect(BetTableOp(2, 4))
      .Send(4, {{0, std::uint8_t{3}}, {1, std::int32_t{96}}, {2, false}})
      .Wait(5)
      .SendRollingMessage("after the seat");  // the scene no longer listens
  world.prefs().SetInt(Odds::kBetPref, 4);
  Play(std::move(script));
  GDM::g_score = 100;
  run.Step();
  odds->pressStart();
  ASSERT_TRUE(server->RunUntilDone([&] { run.Step(); }, 2000)) << server->Failures().front();
  // The script being done means the rolling message was sent, not that it was handled; these
  // frames let it arrive before the panel is checked.
  run.Steps(5);
  EXPECT_EQ(GDM::g_score, 96);
  EXPECT_EQ(ad.shown, 1);
  EXPECT_EQ(odds->m_gotoScene(), Scenes::Game);
  EXPECT_TRUE(odds->LoadingDialog->activeSelf());
  EXPECT_FALSE(odds->m_TextRollPanel->activeSelf());
}

TEST_F(OddsOverLinkTest, TheExitDialogLeavesForTheLobbyWithALeaveMessage) {
  ServerScript script;
  script.Expect(BetTableOp(5));
  Play(std::move(script));
  run.backend().PressBack();
  // The back key reaches the scene in a frame, so the dialog's button is clicked only after this
  // step.
  run.Step();
  ButtonOf(*odds->exitDialog, OddsContent::kConfirmBtn).Click();
  ASSERT_TRUE(server->RunUntilDone([&] { run.Step(); }, 2000)) << server->Failures().front();
  EXPECT_EQ(odds->m_gotoScene(), Scenes::Lobby);
}

TEST_F(OddsOverLinkTest, ALostLinkShowsTheErrorDialogWhoseButtonGoesToSignIn) {
  ServerScript script;
  script.Wait(3).Drop();
  Play(std::move(script));
  ASSERT_TRUE(Until([&] { return odds->conErrDialog->activeSelf(); }));
  // The dialog has to outlast further frames, not just appear for one.
  run.Steps(3);
  EXPECT_TRUE(odds->conErrDialog->activeSelf());
  ButtonOf(*odds->conErrDialog, OddsContent::kConfirmBtn).Click();
  EXPECT_EQ(odds->m_gotoScene(), Scenes::Login);
}

TEST_F(OddsOverLinkTest, WhilePausedThePumpThreadStoresThePaymentAndTheLabelFollowsNextFrame) {
  ServerScript script;
  // Sub-code 6 is the payment: the new coin total under key 1 and the cool-down in seconds under
  // key 2.
  script.Wait(5).Send(4, {{0, std::uint8_t{6}}, {1, std::int32_t{700}}, {2, std::int32_t{60}}});
  Play(std::move(script));
  run.Step();
  ASSERT_NE(odds->m_Music, nullptr);

  run.backend().SetPaused(true);
  run.Step();  // the pause reaches the scene
  EXPECT_TRUE(odds->m_Music->isPaused());
  // A single pump thread now serves the link in place of the frames, which is why the loop below
  // steps only the server.
  EXPECT_EQ(odds->pump()->RunningThreads(), 1);
  // The handler stores the payment, then posts the label's update: once that is waiting the
  // stores are visible here.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The pump thread runs in wall time, so the wait is limited by a clock and not by a number of
  // frames.
  while (world.dispatcher().pending() == 0 && std::chrono::steady_clock::now() < until) {
    server->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(world.dispatcher().pending(), 1u);
  ASSERT_EQ(GDM::g_SecBonus, 60);
  EXPECT_EQ(GDM::g_score, 700);
  EXPECT_EQ(odds->m_creditImg->text(), "0");  // scene objects wait for the main thread

  run.backend().SetPaused(false);
  // A frame of no time delivers the resume and the waiting label update without advancing the
  // cool-down.
  run.Step(0.0f);
  EXPECT_EQ(odds->m_creditImg->text(), "700");
  EXPECT_TRUE(odds->m_Music->isPlaying());
  EXPECT_TRUE(server->Done());
}

TEST_F(OddsOverLinkTest, AVideoWatchedToTheEndIsClaimedAndThePaymentStartsTheCoolDown) {
  HouseAdNetwork::Config config = HouseAdNetwork::FromSettings(AppSettings());
  // Four of the half-second frames used below cover the whole video.
  config.videoSeconds = 2.0f;
  HouseAdNetwork network(world, config);
  network.Initialize("local", false, {});
  run.Step();
  ServerScript script;
  // The payment of 8 stays under the stake limit of 10, so the control remains on screen to show
  // the cool-down.
  script.Expect(BetTableOp(6), 2000)
      .Send(4, {{0, std::uint8_t{6}}, {1, std::int32_t{8}}, {2, std::int32_t{3600}}});
  Play(std::move(script), OddsContent::Video::From(AppSettings(), &network));
  GDM::g_score = 5;  // short of the stake limit
  const TextLabel& adText = *UiCanvas::TextOf(*odds->m_AdText);
  Button& control = ButtonOf(*odds->m_AdBtn->parent(), OddsContent::kAdBtn);
  run.Step();
  EXPECT_EQ(adText.text(), Odds::kAdWaitText);  // the video is still loading
  EXPECT_FALSE(control.interactable());
  run.Step();
  EXPECT_EQ(adText.text(), Odds::kAdReadyText);
  ASSERT_TRUE(control.interactable());

  control.Click();
  const SceneObject* dialog = odds->m_AdBtn->parent()->FindChild(OddsContent::kAdsDialog);
  ASSERT_TRUE(dialog->activeSelf());
  EXPECT_EQ(UiCanvas::TextOf(*dialog->FindChild("Message"))->text(), "觀看影片後取得\n100銀幣嗎?");
  run.Step();
  ButtonOf(*dialog, OddsContent::kAdsYesBtn).Click();
  ASSERT_NE(network.showing(), nullptr);

  ASSERT_TRUE(server->RunUntilDone([&] { run.Step(0.5f); }, 2000)) << server->Failures().front();
  // The script ends when the payment is sent; the label may need more frames to show it.
  ASSERT_TRUE(Until([&] { return odds->m_creditImg->text() == "8"; }));
  EXPECT_EQ(GDM::g_score, 8);  // still short: the control stays
  // Some of the 3600 seconds have already run off by now, so the check allows for just under ten
  // of them.
  EXPECT_GT(GDM::g_SecBonus, 3590);
  EXPECT_EQ(adText.text(), TimeUtility::makeSecondToTime(GDM::g_SecBonus));
  EXPECT_FALSE(control.interactable());
  // One claim per video.
  EXPECT_EQ(server->Received().size(), 1u);
}

}  // namespace
}  // namespace mj
