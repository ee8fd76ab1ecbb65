#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"
#include "services/IAdsInitializationListener.h"
#include "services/ListenerAnchor.h"

namespace mj {

class IAdNetwork;
class VideoAdsInterstitial;

// Initialises the ad network once, on its first frame, then has its interstitial load. The
// scene's content sets the fields before that frame.
class VideoAdsInitializer : public Component, public IAdsInitializationListener {
 public:
  std::string _androidGameId;
  std::string _iOSGameId;
  bool _testMode = false;
  // The identifier in use, chosen by platform when the network is initialised.
  std::string _gameId;
  VideoAdsInterstitial* AdsInterstital = nullptr;
  IAdNetwork* network = nullptr;

  void OnInitializationComplete() override;
  void OnInitializationFailed(AdError error, std::string_view message) override;

 protected:
  void Start() override;

 private:
  ListenerAnchor anchor_;
};

}  // namespace mj
