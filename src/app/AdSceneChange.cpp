/*
 * Routes a scene change through the interstitial: a request remembers its target and starts a
 * loaded ad, and the per-frame Update finishes the change.
 */
#include "app/AdSceneChange.h"

#include "app/SceneLoader.h"
#include "engine/Debug.h"

namespace mj {

namespace {

void LoadLevel(Scenes scene) {
  if (SceneLoader::ins == nullptr) {
    Debug::Log("AdSceneChange: no scene loader; the scene change is ignored");
    return;
  }
  SceneLoader::ins->LoadLevel(scene);
}

}  // namespace

void AdSceneChange::gotoSceneFirstAD(Scenes sceneNO) {
  m_gotoScene = sceneNO;
  if (AdsInterstital != nullptr && AdsInterstital->isLoaded()) {
    AdsInterstital->ShowAd();
    return;
  }
  LoadLevel(sceneNO);
}

void AdSceneChange::gotoSceneAfterConnectionError(Scenes sceneNO) {
  if (AdsInterstital != nullptr && AdsInterstital->showsAfterConnectionError()) {
    gotoSceneFirstAD(sceneNO);
    return;
  }
  m_gotoScene = sceneNO;
  LoadLevel(sceneNO);
}

void AdSceneChange::Update() {
  if (AdsInterstital == nullptr || !AdsInterstital->isPlayOK()) return;
  // Cleared before loading, because the flag stays raised until then and would start the same
  // change again next frame.
  AdsInterstital->ClearPlayOK();
  LoadLevel(m_gotoScene);
}

}  // namespace mj
