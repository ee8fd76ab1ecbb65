#pragma once

#include <string_view>

#include "app/AppSettings.h"
#include "app/SceneNames.h"
#include "engine/SceneRegistry.h"

namespace mj {

// Content of the start scene, the first scene the engine opens: the persistent scene manager
// and scene loader.
class StartScene {
 public:
  // The engine name of the start scene (row Scenes::Start of the default table).
  static constexpr std::string_view kName = "Start";

  static SceneRegistry::Builder Builder(AppSettings settings,
                                        SceneNames sceneNames = SceneNames::Default());
};

}  // namespace mj
