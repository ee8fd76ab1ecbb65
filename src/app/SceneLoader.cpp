/*
 * Passes scene-change requests to the scene manager by casting a Scenes value to its table row
 * index, and registers the one live loader.
 */
#include "app/SceneLoader.h"

#include <cstdint>

#include "app/SceneManager.h"
#include "engine/Debug.h"
#include "engine/World.h"

namespace mj {

void SceneLoader::Awake() {
  if (ins != nullptr && ins != this) {
    world().Destroy(object());
    return;
  }
  ins = this;
  world().DontDestroyOnLoad(object());
  if (SceneManager::ins == nullptr) {
    Debug::Log("SceneLoader: no scene manager yet; its own scene is not passed on");
    return;
  }
  SceneManager::ins->OwnSecne(static_cast<std::int32_t>(own_));
}

// A duplicate that Awake destroyed also ends here, and the check keeps it from clearing the first
// instance's pointer.
void SceneLoader::OnDestroy() {
  if (ins == this) ins = nullptr;
}

void SceneLoader::LoadLevel(Scenes target) {
  if (SceneManager::ins == nullptr) {
    Debug::Log("SceneLoader: no scene manager; the scene change is ignored");
    return;
  }
  SceneManager::ins->LoadScene(static_cast<std::int32_t>(target));
}

}  // namespace mj
