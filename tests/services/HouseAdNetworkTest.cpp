#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "engine/Button.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "services/HouseAdNetwork.h"
#include "services/VideoAdsButton.h"
#include "services/VideoAdsInterstitial.h"
#include "support/LogCapture.h"

namespace mj {
namespace {

class InitListener : public IAdsInitializationListener {
 public:
  void OnInitializationComplete() override { result = "complete"; }
  void OnInitializationFailed(AdError error, std::string_view) override {
    result = std::string(ToString(error));
  }
  // Stays empty until an answer comes, so a missing answer can be told from either outcome.
  std::string result;
};

// The step lengths in the tests add up to these durations: 1 + 1 + 1 seconds for the video, 1.5 +
// 0.5 for the interstitial.
HouseAdNetwork::Config Config() {
  HouseAdNetwork::Config c = HouseAdNetwork::FromSettings(AppSettings());
  c.videoSeconds = 3.0f;
  c.interstitialSeconds = 2.0f;
  return c;
}

class HouseAdNetworkTest : public ::testing::Test {
 protected:
  // Replaces the network of an earlier call. The frame stepped at the end lets the initialization
  // answer arrive, so a caller can read init->result straight away.
  void Start(HouseAdNetwork::Config config) {
    network = std::make_unique<HouseAdNetwork>(run.world(), std::move(config));
    network->Initialize("local-android", false, std::shared_ptr<InitListener>(init));
    run.Step();
  }

  // Compares whole strings, so "3" matches a label that reads exactly 3 and not one that merely
  // contains it.
  bool Drawn(const std::string& text) {
    const std::vector<std::string> texts = run.backend().Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  HeadlessRunner run;
  std::shared_ptr<InitListener> init = std::make_shared<InitListener>();
  // Declared after run so that it is destroyed first, because it is built on run's world.
  std::unique_ptr<HouseAdNetwork> network;
};

// The rewarded video through the real button: it pays when its countdown runs out, not when it
// is closed before.
TEST_F(HouseAdNetworkTest, ARewardedVideoCountsDownToCompletedOrIsClosedEarlyAsSkipped) {
  for (const bool closeEarly : {false, true}) {
    SCOPED_TRACE(closeEarly ? "closed early" : "watched to the end");
    Start(Config());
    EXPECT_EQ(init->result, "complete");
    SceneObject& obj = run.world().CreateObject("AdsBtn");
    obj.AddComponent<Button>();
    auto& ads = obj.AddComponent<VideoAdsButton>();
    ads.network = network.get();
    ads.Setup(100);
    EXPECT_FALSE(ads.isReady());  // the answer comes on the next frame
    run.Step();
    ASSERT_TRUE(ads.isReady());
    ads.ShowAd();

    HouseAdOverlay* overlay = network->showing();
    ASSERT_NE(overlay, nullptr);
    run.Step(0.0f);
    EXPECT_TRUE(Drawn("3"));
    EXPECT_TRUE(Drawn("獎勵影片"));
    run.Step(1.0f);
    EXPECT_TRUE(Drawn("2"));
    if (closeEarly) {
      Button* close = overlay->object().FindDescendant("CloseBtn")->GetComponent<Button>();
      close->Click();
    } else {
      run.Step(1.0f);
      EXPECT_TRUE(Drawn("1"));
      EXPECT_FALSE(ads.isPlayOK());
      run.Step(1.0f);
    }
    EXPECT_EQ(ads.isPlayOK(), !closeEarly);
    run.Step();
    EXPECT_EQ(network->showing(), nullptr);
    EXPECT_FALSE(Drawn("獎勵影片"));

    run.world().Destroy(obj);
    run.Step();
  }
}

// The interstitial's pacing: its close control after the skip time, and at most one in each
// gap of play time; one asked for sooner ends at once, leaving its placement loaded.
TEST_F(HouseAdNetworkTest, AnInterstitialIsSkippableAfterItsTimeAndComesOncePerGap) {
  HouseAdNetwork::Config config = Config();
  config.interstitialSeconds = 5.0f;
  config.interstitialSkipSeconds = 2.0f;
  config.interstitialGapSeconds = 180.0f;
  Start(config);
  SceneObject& root = run.world().CreateObject("Scene");
  auto& ad = root.AddComponent<VideoAdsInterstitial>();
  ad.network = network.get();
  ad.LoadAd();
  run.Step();
  ASSERT_TRUE(ad.isLoaded());
  ad.ShowAd();
  ASSERT_NE(network->showing(), nullptr);
  SceneObject* close = network->showing()->object().FindDescendant("CloseBtn");
  ASSERT_NE(close, nullptr);
  run.Step(1.5f);
  EXPECT_FALSE(close->activeSelf());
  EXPECT_FALSE(ad.isPlayOK());
  run.Step(0.5f);
  EXPECT_TRUE(close->activeSelf());
  close->GetComponent<Button>()->Click();
  EXPECT_TRUE(ad.isPlayOK());
  run.Step();
  EXPECT_EQ(network->showing(), nullptr);

  // Within the gap: no advertisement, the scene change goes ahead on the next frame.
  ad.ClearPlayOK();
  ad.LoadAd();
  run.Step();
  ad.ShowAd();
  EXPECT_EQ(network->showing(), nullptr);
  run.Step();
  EXPECT_TRUE(ad.isPlayOK());
  // Once the gap has passed the placement, still loaded, shows and runs to its end.
  run.Step(178.0f);
  ad.ClearPlayOK();
  ad.ShowAd();
  ASSERT_NE(network->showing(), nullptr);
  run.Step(2.5f);
  run.Step(2.5f);
  EXPECT_TRUE(ad.isPlayOK());
  EXPECT_EQ(network->showing(), nullptr);

  // Shown once per load.
  ad.ClearPlayOK();
  run.Step(200.0f);
  ad.ShowAd();
  run.Step();
  EXPECT_TRUE(ad.isPlayOK());
  EXPECT_EQ(network->showing(), nullptr);
}

TEST_F(HouseAdNetworkTest, EachFailSwitchFailsItsStepAndTheInterstitialStillEnds) {
  // Each row changes one setting of a fresh Config() through arrange; the other fields say how far
  // the sequence gets and which log line explains the failure.
  struct Case {
    const char* name;
    void (*arrange)(HouseAdNetwork::Config&);
    std::string initResult;
    bool loads;
    std::string logLine;
  };
  const std::vector<Case> cases = {
      {"initialise", [](HouseAdNetwork::Config& c) { c.failInitialize = true; }, "INTERNAL_ERROR",
       false,
       "Error loading Ad Unit: Android_Interstitial - NOT_INITIALIZED - the network is not "
       "initialised"},
      {"load", [](HouseAdNetwork::Config& c) { c.failLoad = true; }, "complete", false,
       "Error loading Ad Unit: Android_Interstitial - NO_FILL - loading is switched off"},
      {"show", [](HouseAdNetwork::Config& c) { c.failShow = true; }, "complete", true,
       "Error showing Ad Unit Android_Interstitial: SHOW_FAILED - showing is switched off"},
      {"unknown placement", [](HouseAdNetwork::Config& c) { c.interstitialPlacements = {"Other"}; },
       "complete", false,
       "Error loading Ad Unit: Android_Interstitial - INVALID_ARGUMENT - unknown placement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened before Start() so that lines logged during initialization are caught, and made anew
    // for each row so that an earlier row's line cannot satisfy the check.
    test::LogCapture log;
    HouseAdNetwork::Config config = Config();
    c.arrange(config);
    // The rows share one listener, so a result left over from the row before would hide an answer
    // that never came.
    init->result.clear();
    Start(config);
    EXPECT_EQ(init->result, c.initResult);

    SceneObject& root = run.world().CreateObject("Scene");
    auto& ad = root.AddComponent<VideoAdsInterstitial>();
    ad.network = network.get();
    ad.LoadAd();
    run.Step();
    EXPECT_EQ(ad.isLoaded(), c.loads);
    // Of the four rows, just the one that fails at showing gets this far.
    if (c.loads) {
      ad.ShowAd();
      EXPECT_EQ(network->showing(), nullptr);
      run.Step();
      EXPECT_TRUE(ad.isPlayOK());  // a scene waiting on it goes ahead
      EXPECT_FALSE(ad.isLoaded());
    }
    EXPECT_TRUE(log.Has(c.logLine));
    run.world().Destroy(root);
    run.Step();
  }
}

TEST_F(HouseAdNetworkTest, AnAnswerForAListenerThatHasGoneIsDropped) {
  Start(Config());
  SceneObject& root = run.world().CreateObject("Scene");
  auto& ad = root.AddComponent<VideoAdsInterstitial>();
  ad.network = network.get();
  ad.LoadAd();
  run.world().Destroy(root);
  run.Step();  // the load's answer finds no listener
  // The network goes while the world lives on, and the next frame must cope without it. The test
  // has no expectations: it passes when these frames run through.
  network.reset();
  run.Step();
}

}  // namespace
}  // namespace mj
