/*
 * Checks scene changes that go through an interstitial ad, using a fake ad whose state the tests
 * set by hand. The fixture registers a Login scene whose controller owns the AdSceneChange under
 * test. Each test launches, steps a frame, asks for the Odds scene, and then watches the loading
 * status, the open scenes and the number of times the ad was shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AdSceneChange.h"
#include "app/IInterstitial.h"
#include "app/SceneFlowWorld.h"

namespace mj {
namespace {

using Names = std::vector<std::string>;

// ShowAd only counts; the ad is over when a test sets playOK.
class FakeInterstitial : public IInterstitial {
 public:
  void LoadAd() override {}
  bool isLoaded() const override { return loaded; }
  void ShowAd() override { ++shows; }
  bool isPlayOK() const override { return playOK; }
  void ClearPlayOK() override { playOK = false; }

  bool loaded = false;
  bool playOK = false;
  int shows = 0;
};

// A scene controller that changes scene through the interstitial.
class AdController : public Component {
 public:
  AdSceneChange change;

 protected:
  void Start() override { SetUpdating(true); }
  void Update() override { change.Update(); }
};

class AdSceneChangeTest : public test::SceneFlowWorld {
 protected:
  AdSceneChangeTest() {
    Register("Login", [this](World& w) {
      // Building Login again replaces this pointer and attaches the fake anew, so the loop below
      // starts each pass with a current controller.
      controller = &w.CreateObject("LoginRoot").AddComponent<AdController>();
      controller->change.AdsInterstital = &ad;
    });
  }

  FakeInterstitial ad;
  AdController* controller = nullptr;
};

TEST_F(AdSceneChangeTest, WithoutALoadedInterstitialTheSceneChangesAtOnce) {
  Launch();
  // The first pass keeps the fake attached but not loaded, the second detaches it; both must
  // behave alike.
  for (const bool noInterstitial : {false, true}) {
    SCOPED_TRACE(noInterstitial ? "no interstitial" : "none loaded");
    run.Step();
    if (noInterstitial) controller->change.AdsInterstital = nullptr;
    controller->change.gotoSceneFirstAD(Scenes::Odds);
    EXPECT_EQ(status(), Status::Loading);
    EXPECT_EQ(ad.shows, 0);
    ASSERT_TRUE(StepUntilStatus(Status::Complete));
    EXPECT_EQ(open(), Names{"Odds"});

    // Back to a fresh sign-in scene for the next case.
    SceneLoader::ins->LoadLevel(Scenes::Login);
    ASSERT_TRUE(StepUntilStatus(Status::Complete));
  }
}

TEST_F(AdSceneChangeTest, ALoadedInterstitialIsShownFirstAndTheSceneChangesWhenItIsOver) {
  Launch();
  run.Step();
  ad.loaded = true;
  controller->change.gotoSceneFirstAD(Scenes::Odds);
  EXPECT_EQ(ad.shows, 1);
  EXPECT_EQ(controller->change.m_gotoScene, Scenes::Odds);

  run.Steps(120);  // the ad plays
  // Passing frames alone must not change the scene while playOK is still false.
  EXPECT_EQ(status(), Status::None);
  EXPECT_EQ(open(), Names{"Login"});

  // Over (or failed to show): the next frame of the controller changes scene.
  ad.loaded = false;
  ad.playOK = true;
  run.Step();
  // The flag has been consumed through ClearPlayOK.
  EXPECT_FALSE(ad.playOK);
  EXPECT_EQ(status(), Status::Loading);
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"Odds"});
  EXPECT_EQ(ad.shows, 1);
}

}  // namespace
}  // namespace mj
