#pragma once

#include "app/IInterstitial.h"
#include "app/Scenes.h"

namespace mj {

// The scene change that the sign-in, lobby, bet-table and table controllers share: an
// interstitial is shown first when one is loaded, and the scene changes once it is over; with
// none loaded (or no interstitial at all) the scene changes at once. A controller holds one,
// forwards its gotoSceneFirstAD to it and calls Update from its per-frame update.
class AdSceneChange {
 public:
  // The scene's interstitial; may be null.
  IInterstitial* AdsInterstital = nullptr;
  // The target kept while the interstitial plays.
  Scenes m_gotoScene = Scenes::Start;

  void gotoSceneFirstAD(Scenes sceneNO);
  // The way out after a lost connection: through an interstitial only where the ad allows it.
  void gotoSceneAfterConnectionError(Scenes sceneNO);
  // Changes to m_gotoScene once the interstitial reports it is over, clearing its flag.
  void Update();
};

}  // namespace mj
