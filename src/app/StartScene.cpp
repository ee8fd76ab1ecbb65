#include "app/StartScene.h"

#include <utility>

#include "app/SceneLoader.h"
#include "app/SceneManager.h"
#include "engine/World.h"

namespace mj {

SceneRegistry::Builder StartScene::Builder(AppSettings settings, SceneNames sceneNames) {
  return [settings = std::move(settings), sceneNames = std::move(sceneNames)](World& w) {
    // The manager opens the initial scene as it wakes, and between frames the engine applies
    // that load at once, replacing this scene. So the loader waits, inactive and already kept,
    // until the manager it reports to exists.
    SceneObject& loader = w.CreateObject("SceneLoader");
    loader.SetActive(false);
    loader.AddComponent<SceneLoader>(Scenes::Start);
    w.DontDestroyOnLoad(loader);

    w.CreateObject("SceneManager").AddComponent<SceneManager>(sceneNames, settings);
    loader.SetActive(true);
  };
}

}  // namespace mj
