/*
 * Tracks one interstitial through loading and showing with two flags that the owner polls,
 * isLoaded_ and isPlayOK_. LoadAd and ShowAd clear the flags and pass the request to the network,
 * whose answers come back through the listener methods and set them. The advertisement is used up
 * by a show, whether it completes or fails, so LoadAd has to run again before the next one.
 */
#include "services/VideoAdsInterstitial.h"

#include <utility>

#include "app/AppSettings.h"
#include "engine/Debug.h"
#include "services/IAdNetwork.h"
#include "services/Platform.h"

namespace mj {

VideoAdsInterstitial::VideoAdsInterstitial() {
  // The member initialisers have already run, so the default placements can be read here.
  _adUnitId = kRunsOnIPhone ? _iOsAdUnitId : _androidAdUnitId;
}

void VideoAdsInterstitial::SetPlacements(std::string android, std::string ios) {
  _androidAdUnitId = std::move(android);
  _iOsAdUnitId = std::move(ios);
  _adUnitId = kRunsOnIPhone ? _iOsAdUnitId : _androidAdUnitId;
}

void VideoAdsInterstitial::Configure(const AppSettings& settings, IAdNetwork* ads) {
  SetPlacements(settings.adsInterstitialAndroid, settings.adsInterstitialIos);
  afterConnectionError = settings.adsAfterConnectionError;
  network = ads;
}

void VideoAdsInterstitial::LoadAd() {
  isLoaded_ = false;
  isPlayOK_ = false;
  std::string line = "Loading Ad: ";
  line += _adUnitId;
  Debug::Log(line);
  // Without a network no answer comes, and isLoaded_ stays false.
  if (network != nullptr) network->Load(_adUnitId, anchor_.Lend<IAdsLoadListener>(this));
}

void VideoAdsInterstitial::ShowAd() {
  isPlayOK_ = false;
  std::string line = "Showing Ad: ";
  line += _adUnitId;
  Debug::Log(line);
  if (network != nullptr) network->Show(_adUnitId, anchor_.Lend<IAdsShowListener>(this));
}

void VideoAdsInterstitial::OnAdLoaded(std::string_view placementId) {
  std::string line = "Interstitial loaded: ";
  line += placementId;
  Debug::Log(line);
  isLoaded_ = true;
}

void VideoAdsInterstitial::OnAdFailedToLoad(std::string_view placementId, AdError error,
                                            std::string_view message) {
  // isLoaded_ needs no change: LoadAd cleared it when the request began.
  Debug::Log(AdErrorLine("Error loading Ad Unit: ", placementId, " - ", error, message));
}

void VideoAdsInterstitial::OnShowStart(std::string_view /*placementId*/) {}

void VideoAdsInterstitial::OnShowClick(std::string_view /*placementId*/) {}

// The state is ignored, so a skipped advertisement releases the waiting scene change just as a
// completed one does.
void VideoAdsInterstitial::OnShowComplete(std::string_view /*placementId*/,
                                          AdShowCompletionState /*state*/) {
  isLoaded_ = false;
  isPlayOK_ = true;
}

void VideoAdsInterstitial::OnShowFailure(std::string_view placementId, AdError error,
                                         std::string_view message) {
  Debug::Log(AdErrorLine("Error showing Ad Unit ", placementId, ": ", error, message));
  isLoaded_ = false;
  isPlayOK_ = true;
}

}  // namespace mj
