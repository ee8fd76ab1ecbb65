/*
 * Checks the rewarded button, the interstitial and its initializer against a scripted network that
 * records requests, with the tests firing the callbacks by hand. The sequence is load, answer,
 * show, answer, and the tests look at the component's flags between these steps. The button tests
 * build their objects directly in a headless world, while the interstitial tests run in a scene
 * flow where a scene change waits for the advertisement. Both fixtures hold plain pointers to
 * objects the world owns, which are good only as long as those objects live.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AdSceneChange.h"
#include "app/SceneFlowWorld.h"
#include "engine/Button.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "services/ScriptedAdNetwork.h"
#include "services/VideoAdsButton.h"
#include "services/VideoAdsInitializer.h"
#include "services/VideoAdsInterstitial.h"
#include "support/LogCapture.h"

namespace mj {
namespace {

using State = AdShowCompletionState;

// A rewarded-video button as a scene builds it: the button object, its confirmation dialog
// with the offer text and the confirming button.
class VideoAdsButtonTest : public ::testing::Test {
 protected:
  VideoAdsButtonTest() {
    World& w = run.world();
    SceneObject& btnObj = w.CreateObject("AdsBtn");
    btnObj.AddComponent<Button>();
    ads = &btnObj.AddComponent<VideoAdsButton>();
    dialog = &w.CreateObject("AdsDialog");
    text = &dialog->CreateChild("Text").AddComponent<TextLabel>();
    yes = &dialog->CreateChild("Yes").AddComponent<Button>();
    // The dialog starts closed, so finding it open later proves that the click opened it.
    dialog->SetActive(false);
    ads->m_adsDialog = dialog;
    ads->m_adsYesBtn = yes;
    ads->m_adsText = text;
    ads->network = &network;
  }

  // Setup as the owning scene calls it, the video loaded, and the button shown by the scene.
  void ReadyButton() {
    // The order matters: Setup() makes the request that LastLoad() answers, and it also hides the
    // object, so showing it has to come afterwards.
    ads->Setup(100);
    network.LastLoad().OnAdLoaded("Android_Rewarded");
    ads->object().SetActive(true);
    run.Step();  // the component's first frame wires the clicks
  }

  HeadlessRunner run;
  test::ScriptedAdNetwork network;
  VideoAdsButton* ads = nullptr;
  SceneObject* dialog = nullptr;
  TextLabel* text = nullptr;
  Button* yes = nullptr;
};

TEST_F(VideoAdsButtonTest, SetupOffersTheCoinsLoadsAndHidesTheButtonUntilTheVideoIsReady) {
  test::LogCapture log;
  ads->Setup(100);
  EXPECT_EQ(text->text(), "觀看影片後取得\n100銀幣嗎?");
  EXPECT_FALSE(ads->object().activeSelf());
  ASSERT_EQ(network.loads.size(), 1u);
  EXPECT_EQ(network.loads[0].placementId, "Android_Rewarded");
  EXPECT_TRUE(log.Has("Loading Ad: Android_Rewarded"));

  // Another placement's video does not make this button ready.
  network.LastLoad().OnAdLoaded("iOS_Rewarded");
  EXPECT_FALSE(ads->isReady());
  network.LastLoad().OnAdLoaded("Android_Rewarded");
  EXPECT_TRUE(ads->isReady());
  EXPECT_TRUE(log.Has("Ad Loaded: Android_Rewarded"));
  EXPECT_FALSE(ads->object().activeSelf());  // showing it is the owning scene's call
}

TEST_F(VideoAdsButtonTest, OnlyAVideoWatchedToTheEndOfThisPlacementPays) {
  // The first row is the one that pays. The others each differ from it in one point, the
  // completion state or the placement, so a wrong payment shows which condition was ignored.
  struct Case {
    const char* placement;
    State state;
    bool pays;
  };
  for (const Case& c : {Case{"Android_Rewarded", State::COMPLETED, true},
                        Case{"Android_Rewarded", State::SKIPPED, false},
                        Case{"Android_Rewarded", State::UNKNOWN, false},
                        Case{"Android_Interstitial", State::COMPLETED, false}}) {
    SCOPED_TRACE(std::string(c.placement) + " state " + std::to_string(static_cast<int>(c.state)));
    // One button serves all the rows, so the reward flag of the row before is cleared first.
    ads->setPlayOK(false);
    ReadyButton();
    ads->_button->Click();
    EXPECT_TRUE(dialog->activeSelf());
    // Requests of earlier rows stay in the list, so the count is taken just before the confirming
    // click and must grow by exactly one.
    const std::size_t shows = network.shows.size();
    yes->Click();
    EXPECT_FALSE(dialog->activeSelf());
    ASSERT_EQ(network.shows.size(), shows + 1);
    EXPECT_EQ(network.shows.back().placementId, "Android_Rewarded");
    // The loaded video is spent and the button hidden as soon as the show is requested, before the
    // network has answered, so it cannot be offered twice.
    EXPECT_FALSE(ads->isReady());
    EXPECT_FALSE(ads->object().activeSelf());

    network.LastShow().OnShowStart("Android_Rewarded");
    network.LastShow().OnShowComplete(c.placement, c.state);
    EXPECT_EQ(ads->isPlayOK(), c.pays);
    EXPECT_FALSE(ads->object().activeSelf());
  }
}

TEST_F(VideoAdsButtonTest, FailuresAreLoggedAndChangeNothing) {
  test::LogCapture log;
  ads->Setup(50);
  network.LastLoad().OnAdFailedToLoad("Android_Rewarded", AdError::NoFill, "nothing to show");
  EXPECT_TRUE(log.Has("Error loading Ad Unit Android_Rewarded: NO_FILL - nothing to show"));
  EXPECT_FALSE(ads->isReady());
  EXPECT_EQ(network.loads.size(), 1u);  // no new attempt

  // A new setup and load recover from the failure above, so the failing show starts from a ready
  // button.
  ReadyButton();
  ads->ShowAd();
  network.LastShow().OnShowFailure("Android_Rewarded", AdError::ShowFailed, "player broke");
  EXPECT_TRUE(log.Has("Error showing Ad Unit Android_Rewarded: SHOW_FAILED - player broke"));
  EXPECT_FALSE(ads->isPlayOK());
  EXPECT_FALSE(ads->object().activeSelf());
}

TEST_F(VideoAdsButtonTest, AnAnswerAfterTheButtonIsGoneReachesNothing) {
  ReadyButton();
  ads->ShowAd();
  run.world().Destroy(ads->object());
  run.Step();
  // The network holds a weak reference, so a late answer finds nothing to call once the component
  // is destroyed.
  EXPECT_TRUE(network.shows.back().listener.expired());
  // The confirming button belongs to the dialog and outlives the component, so a handler left on
  // it would run against a destroyed object.
  EXPECT_EQ(yes->onClick().ListenerCount(), 0u);
}

// The interstitial and its initializer in a scene that changes scene through AdSceneChange.
class AdController : public Component {
 public:
  AdSceneChange change;

 protected:
  // Turns on the Update() call of each frame, through which the scene change notices that the
  // advertisement has ended.
  void Start() override { SetUpdating(true); }
  void Update() override { change.Update(); }
};

class VideoAdsInterstitialTest : public test::SceneFlowWorld {
 protected:
  VideoAdsInterstitialTest() {
    // Runs whenever the login scene is built, so after a return to it the three pointers refer to
    // the new scene's objects rather than to destroyed ones.
    Register("Login", [this](World& w) {
      SceneObject& root = w.CreateObject("LoginRoot");
      ad = &root.AddComponent<VideoAdsInterstitial>();
      ad->network = &network;
      init = &root.AddComponent<VideoAdsInitializer>();
      // The two ids differ so that a test can tell which of them reached the network.
      init->_androidGameId = "game-a";
      init->_iOSGameId = "game-i";
      init->_testMode = true;
      init->AdsInterstital = ad;
      init->network = &network;
      controller = &root.AddComponent<AdController>();
      controller->change.AdsInterstital = ad;
    });
    // The scene is registered before the launch, and the frame after it lets the initializer make
    // its request, which the tests then find in inits.
    Launch();
    run.Step();
  }

  test::ScriptedAdNetwork network;
  VideoAdsInterstitial* ad = nullptr;
  VideoAdsInitializer* init = nullptr;
  AdController* controller = nullptr;
};

TEST_F(VideoAdsInterstitialTest, TheInitializerLoadsTheInterstitialOnceTheNetworkIsReady) {
  ASSERT_EQ(network.inits.size(), 1u);
  EXPECT_EQ(network.inits[0].gameId, "game-a");
  EXPECT_TRUE(network.inits[0].testMode);
  EXPECT_TRUE(network.loads.empty());

  // The failure comes first and the success follows on the same listener, which shows that a
  // failure starts no load and does not block a later success either.
  network.inits[0].listener.lock()->OnInitializationFailed(AdError::Internal, "down");
  EXPECT_TRUE(network.loads.empty());  // nothing is retried

  network.inits[0].listener.lock()->OnInitializationComplete();
  ASSERT_EQ(network.loads.size(), 1u);
  EXPECT_EQ(network.loads[0].placementId, "Android_Interstitial");
  network.LastLoad().OnAdLoaded("Android_Interstitial");
  EXPECT_TRUE(ad->isLoaded());
}

TEST_F(VideoAdsInterstitialTest, ShownOrFailedToShowTheSceneChangeGoesAheadNextFrame) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "fails to show" : "shown to the end");
    test::LogCapture log;
    ad->LoadAd();
    network.LastLoad().OnAdLoaded("Android_Interstitial");
    controller->change.gotoSceneFirstAD(Scenes::Odds);
    ASSERT_FALSE(network.shows.empty());
    EXPECT_TRUE(log.Has("Showing Ad: Android_Interstitial"));
    // Several frames pass without an answer, to show that the change really waits and does not
    // just start late.
    run.Steps(3);
    EXPECT_EQ(open(), std::vector<std::string>{"Login"});  // waits for the advertisement

    if (fails) {
      network.LastShow().OnShowFailure("Android_Interstitial", AdError::NotReady, "gone");
      EXPECT_TRUE(log.Has("Error showing Ad Unit Android_Interstitial: NOT_READY - gone"));
    } else {
      // Skipping is enough here: unlike the rewarded button, the interstitial sets its flag for
      // any of the endings tried, since the flag releases the scene change and pays nothing.
      network.LastShow().OnShowComplete("Android_Interstitial", State::SKIPPED);
    }
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_TRUE(ad->isPlayOK());
    // The answer only sets the flag; the controller's Update() picks it up, so loading starts with
    // this frame.
    run.Step();
    EXPECT_EQ(status(), Status::Loading);
    ASSERT_TRUE(StepUntilStatus(Status::Complete));
    EXPECT_EQ(open(), std::vector<std::string>{"Odds"});

    // Returns to the login scene so that the second pass has a new interstitial and controller to
    // work with.
    SceneLoader::ins->LoadLevel(Scenes::Login);
    ASSERT_TRUE(StepUntilStatus(Status::Complete));
    run.Step();
  }
}

TEST_F(VideoAdsInterstitialTest, AFailedLoadLeavesNothingToShowSoTheSceneChangesAtOnce) {
  test::LogCapture log;
  ad->LoadAd();
  network.LastLoad().OnAdFailedToLoad("Android_Interstitial", AdError::NoFill, "empty");
  EXPECT_TRUE(log.Has("Error loading Ad Unit: Android_Interstitial - NO_FILL - empty"));
  // No frame is stepped between this call and the status check, so the loading must begin inside
  // the call itself.
  controller->change.gotoSceneFirstAD(Scenes::Odds);
  EXPECT_TRUE(network.shows.empty());
  EXPECT_EQ(status(), Status::Loading);
}

}  // namespace
}  // namespace mj
