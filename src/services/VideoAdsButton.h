#pragma once

#include <string>
#include <string_view>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Signal.h"
#include "services/IAdsLoadListener.h"
#include "services/IAdsShowListener.h"
#include "services/ListenerAnchor.h"

namespace mj {

class IAdNetwork;
class SceneObject;
class TextLabel;

// The rewarded video on a button object: loads one video per Setup, asks for confirmation with
// the coins on offer, plays it and raises m_PlayOK when it was watched to the end. The owning
// scene claims the reward from the server and clears the flag.
class VideoAdsButton : public Component, public IAdsLoadListener, public IAdsShowListener {
 public:
  std::string _androidAdUnitId = "Android_Rewarded";
  std::string _iOSAdUnitId = "iOS_Rewarded";
  std::string _adUnitId;
  Button* _button = nullptr;
  SceneObject* m_adsDialog = nullptr;
  Button* m_adsYesBtn = nullptr;
  TextLabel* m_adsText = nullptr;
  bool m_PlayOK = false;
  bool adIsReady = false;
  // The ad network; without one nothing loads.
  IAdNetwork* network = nullptr;

  // Loads a video worth `scoin` silver coins and hides the button until it is ready.
  void Setup(int scoin);
  bool isReady() const { return adIsReady; }
  bool isPlayOK() const { return m_PlayOK; }
  void setPlayOK(bool on) { m_PlayOK = on; }
  void LoadAd();
  void ShowAd();

  void OnAdLoaded(std::string_view placementId) override;
  void OnAdFailedToLoad(std::string_view placementId, AdError error,
                        std::string_view message) override;
  void OnShowStart(std::string_view placementId) override;
  void OnShowClick(std::string_view placementId) override;
  void OnShowComplete(std::string_view placementId, AdShowCompletionState state) override;
  void OnShowFailure(std::string_view placementId, AdError error,
                     std::string_view message) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Init();

  ListenerAnchor anchor_;
  // The buttons listened to, for letting go of them; either may go first.
  Ref<Button> listenedButton_;
  Ref<Button> listenedYesBtn_;
};

}  // namespace mj
