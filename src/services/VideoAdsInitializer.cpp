/*
 * Starts the ad network with the game identifier for the current platform and, once the network
 * reports success, has the interstitial load its advertisement; a failure is logged and leads to
 * no load.
 */
#include "services/VideoAdsInitializer.h"

#include "engine/Debug.h"
#include "services/IAdNetwork.h"
#include "services/Platform.h"
#include "services/VideoAdsInterstitial.h"

namespace mj {

void VideoAdsInitializer::Start() {
  _gameId = kRunsOnIPhone ? _iOSGameId : _androidGameId;
  if (network != nullptr) {
    network->Initialize(_gameId, _testMode, anchor_.Lend<IAdsInitializationListener>(this));
  }
}

void VideoAdsInitializer::OnInitializationComplete() {
  Debug::Log("Ads initialization complete.");
  // Loading waits for this callback, because the network is initialised by then.
  if (AdsInterstital != nullptr) AdsInterstital->LoadAd();
}

void VideoAdsInitializer::OnInitializationFailed(AdError error, std::string_view message) {
  std::string line = "Ads initialization failed: ";
  line += ToString(error);
  line += " - ";
  line += message;
  Debug::Log(line);
}

}  // namespace mj
