#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "services/HouseAdOverlay.h"
#include "services/IAdNetwork.h"

namespace mj {

struct AppSettings;
class World;

// Our own ad network: it fills every known placement at once and shows a full-screen house
// advertisement with a countdown (HouseAdOverlay). Its answers come on the next frame, as a
// real network's would come later. Switches make it fail initialising, loading or showing.
class HouseAdNetwork : public IAdNetwork {
 public:
  struct Config {
    std::vector<std::string> rewardedPlacements;
    std::vector<std::string> interstitialPlacements;
    float videoSeconds = 15.0f;
    float interstitialSeconds = 5.0f;
    // At most one interstitial in this many seconds of play (0: no cap); its close control
    // after this many.
    float interstitialGapSeconds = 0.0f;
    float interstitialSkipSeconds = 2.0f;
    bool failInitialize = false;
    bool failLoad = false;
    bool failShow = false;
  };
  static Config FromSettings(const AppSettings& settings);

  HouseAdNetwork(World& world, Config config);

  void Initialize(const std::string& gameId, bool testMode,
                  std::weak_ptr<IAdsInitializationListener> listener) override;
  void Load(const std::string& placementId, std::weak_ptr<IAdsLoadListener> listener) override;
  void Show(const std::string& placementId, std::weak_ptr<IAdsShowListener> listener) override;

  // The advertisement on screen; null when none is.
  HouseAdOverlay* showing() const { return showing_.get(); }

 private:
  struct State {
    Config config;
    bool initialized = false;
    bool testMode = false;
    std::vector<std::string> loaded;
    std::optional<double> lastInterstitialAt;  // world time the last one was shown
  };

  bool IsRewarded(const std::string& placementId) const;
  bool IsKnown(const std::string& placementId) const;

  World& world_;
  // Shared with the effects posted to the next frame, which find it gone when the network is.
  std::shared_ptr<State> state_;
  Ref<HouseAdOverlay> showing_;
};

}  // namespace mj
