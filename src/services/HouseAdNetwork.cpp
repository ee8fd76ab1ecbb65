/*
 * Plays the ad network within the game itself, in the order Initialize, Load, Show. Each call
 * posts its answer to the dispatcher; Initialize and Load also change the shared state inside that
 * post, while Show checks and changes it at once. Load puts a placement in the loaded list and a
 * successful Show takes it out, so each showing needs a load of its own. Listeners are held
 * weakly, and one that is gone by then gets no answer. How an advertisement ended comes from the
 * overlay's callback instead of a post.
 */
#include "services/HouseAdNetwork.h"

#include <algorithm>
#include <utility>

#include "app/AppSettings.h"
#include "engine/Dispatcher.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "services/HouseAdOverlayContent.h"
#include "services/IAdsInitializationListener.h"
#include "services/IAdsLoadListener.h"
#include "services/IAdsShowListener.h"

namespace mj {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

HouseAdNetwork::Config HouseAdNetwork::FromSettings(const AppSettings& settings) {
  Config c;
  // The placements of both platforms are known everywhere; nothing here asks which platform is
  // running.
  c.rewardedPlacements = {settings.adsRewardedAndroid, settings.adsRewardedIos};
  c.interstitialPlacements = {settings.adsInterstitialAndroid, settings.adsInterstitialIos};
  c.videoSeconds = static_cast<float>(settings.adsVideoSeconds);
  c.interstitialSeconds = static_cast<float>(settings.adsInterstitialSeconds);
  c.interstitialGapSeconds = static_cast<float>(settings.adsInterstitialGapSeconds);
  c.interstitialSkipSeconds = static_cast<float>(settings.adsInterstitialSkipSeconds);
  c.failInitialize = settings.adsFailInitialize;
  c.failLoad = settings.adsFailLoad;
  c.failShow = settings.adsFailShow;
  return c;
}

HouseAdNetwork::HouseAdNetwork(World& world, Config config)
    : world_(world), state_(std::make_shared<State>()) {
  state_->config = std::move(config);
}

bool HouseAdNetwork::IsRewarded(const std::string& placementId) const {
  return Contains(state_->config.rewardedPlacements, placementId);
}

bool HouseAdNetwork::IsKnown(const std::string& placementId) const {
  return IsRewarded(placementId) || Contains(state_->config.interstitialPlacements, placementId);
}

void HouseAdNetwork::Initialize(const std::string& /*gameId*/, bool testMode,
                                std::weak_ptr<IAdsInitializationListener> listener) {
  std::weak_ptr<State> weak = state_;
  world_.dispatcher().Post([weak, testMode, listener = std::move(listener)] {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    if (!state->config.failInitialize) {
      // Set before the listener is told, and also when there is no listener left.
      state->initialized = true;
      state->testMode = testMode;
    }
    const std::shared_ptr<IAdsInitializationListener> l = listener.lock();
    if (!l) return;
    if (state->config.failInitialize) {
      l->OnInitializationFailed(AdError::Internal, "initialising is switched off");
    } else {
      l->OnInitializationComplete();
    }
  });
}

void HouseAdNetwork::Load(const std::string& placementId,
                          std::weak_ptr<IAdsLoadListener> listener) {
  // Worked out now, because the posted code holds only the state. Whether the network is
  // initialised is read when the post runs, so a Load right after Initialize can succeed, given
  // that posts run in order.
  const bool known = IsKnown(placementId);
  std::weak_ptr<State> weak = state_;
  world_.dispatcher().Post([weak, known, placementId, listener = std::move(listener)] {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    AdError error = AdError::Internal;
    const char* message = nullptr;
    if (!state->initialized) {
      error = AdError::NotInitialized;
      message = "the network is not initialised";
    } else if (!known) {
      error = AdError::InvalidArgument;
      message = "unknown placement";
    } else if (state->config.failLoad) {
      error = AdError::NoFill;
      message = "loading is switched off";
    } else if (!Contains(state->loaded, placementId)) {
      // A placement loaded twice is listed once, and the second load still answers OnAdLoaded.
      state->loaded.push_back(placementId);
    }
    const std::shared_ptr<IAdsLoadListener> l = listener.lock();
    if (!l) return;
    if (message != nullptr) {
      l->OnAdFailedToLoad(placementId, error, message);
    } else {
      l->OnAdLoaded(placementId);
    }
  });
}

void HouseAdNetwork::Show(const std::string& placementId,
                          std::weak_ptr<IAdsShowListener> listener) {
  const char* message = nullptr;
  AdError error = AdError::ShowFailed;
  auto loaded = std::find(state_->loaded.begin(), state_->loaded.end(), placementId);
  const bool rewarded = IsRewarded(placementId);
  const double now = world_.time().time();
  // With a gap of 60 seconds and an interstitial started at 100, one asked for at 130 is refused
  // and one at 160 is let through; a gap of 0 refuses none.
  const bool capped = !rewarded && state_->lastInterstitialAt &&
                      now - *state_->lastInterstitialAt < state_->config.interstitialGapSeconds;
  // The first reason that applies is the one reported. A network not yet initialised has nothing
  // loaded, so it ends as NotReady.
  if (state_->config.failShow) {
    message = "showing is switched off";
  } else if (loaded == state_->loaded.end()) {
    error = AdError::NotReady;
    message = "the placement is not loaded";
  } else if (showing_) {
    message = "another advertisement is showing";
  } else if (capped) {
    // The frequency cap: the placement stays loaded for a later scene change.
    error = AdError::NotReady;
    message = "frequency cap";
  }
  if (message != nullptr) {
    // The refusal is posted without the state, so it can reach the listener even if the network is
    // gone by then.
    world_.dispatcher().Post([placementId, error, message, listener = std::move(listener)] {
      if (const std::shared_ptr<IAdsShowListener> l = listener.lock()) {
        l->OnShowFailure(placementId, error, message);
      }
    });
    return;
  }

  state_->loaded.erase(loaded);
  // The gap counts from the start of the showing; rewarded videos neither wait for it nor restart
  // it.
  if (!rewarded) state_->lastInterstitialAt = now;
  HouseAdOverlayContent::Options options;
  options.rewarded = rewarded;
  // A rewarded video can be closed from the start, which ends it as SKIPPED.
  options.closableAfter = rewarded ? 0.0f : state_->config.interstitialSkipSeconds;
  options.testMode = state_->testMode;
  options.seconds =
      options.rewarded ? state_->config.videoSeconds : state_->config.interstitialSeconds;
  // The listener is copied here, not moved, as the start notice below needs it too.
  showing_ = &HouseAdOverlayContent::Build(
      world_, options, [placementId, listener](AdShowCompletionState state) {
        if (const std::shared_ptr<IAdsShowListener> l = listener.lock()) {
          l->OnShowComplete(placementId, state);
        }
      });
  world_.dispatcher().Post([placementId, listener] {
    if (const std::shared_ptr<IAdsShowListener> l = listener.lock()) l->OnShowStart(placementId);
  });
}

}  // namespace mj
