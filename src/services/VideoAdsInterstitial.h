#pragma once

#include <string>
#include <string_view>

#include "app/IInterstitial.h"
#include "engine/Component.h"
#include "services/IAdsLoadListener.h"
#include "services/IAdsShowListener.h"
#include "services/ListenerAnchor.h"

namespace mj {

struct AppSettings;
class IAdNetwork;

// The interstitial a scene shows before it changes scene (through AdSceneChange). A failure to
// show counts as the end of the advertisement, so the waiting scene change still goes ahead.
class VideoAdsInterstitial : public Component,
                             public IInterstitial,
                             public IAdsLoadListener,
                             public IAdsShowListener {
 public:
  VideoAdsInterstitial();

  std::string _androidAdUnitId = "Android_Interstitial";
  std::string _iOsAdUnitId = "iOS_Interstitial";
  // The placement in use, chosen by platform from the two above.
  std::string _adUnitId;
  // The ad network; without one nothing loads, so scene changes go ahead at once.
  IAdNetwork* network = nullptr;

  // Shown on the way out after a connection error.
  bool afterConnectionError = false;

  // Sets both placements and chooses the one in use again.
  void SetPlacements(std::string android, std::string ios);
  // The placements and pacing of the settings, on the network ads.
  void Configure(const AppSettings& settings, IAdNetwork* ads);

  void LoadAd() override;
  void ShowAd() override;
  bool isLoaded() const override { return isLoaded_; }
  bool isPlayOK() const override { return isPlayOK_; }
  void ClearPlayOK() override { isPlayOK_ = false; }
  bool showsAfterConnectionError() const override { return afterConnectionError; }

  void OnAdLoaded(std::string_view placementId) override;
  void OnAdFailedToLoad(std::string_view placementId, AdError error,
                        std::string_view message) override;
  void OnShowStart(std::string_view placementId) override;
  void OnShowClick(std::string_view placementId) override;
  void OnShowComplete(std::string_view placementId, AdShowCompletionState state) override;
  void OnShowFailure(std::string_view placementId, AdError error,
                     std::string_view message) override;

 private:
  bool isLoaded_ = false;
  bool isPlayOK_ = false;
  ListenerAnchor anchor_;
};

}  // namespace mj
