#pragma once

#include "app/Scenes.h"
#include "engine/Component.h"

namespace mj {

// The entry point through which scene controllers change screens. The first instance becomes
// ins, keeps its object across scene changes and hands its own scene to the scene manager,
// which must exist already; later instances destroy their own object.
class SceneLoader : public Component {
 public:
  static inline SceneLoader* ins = nullptr;

  explicit SceneLoader(Scenes own = Scenes::Start) : own_(own) {}

  // Forwards to SceneManager::ins->LoadScene; ignored (with a log line) without a manager.
  void LoadLevel(Scenes target);

  Scenes own() const { return own_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Scenes own_;
};

}  // namespace mj
