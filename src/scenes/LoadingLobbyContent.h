#pragma once

#include <string_view>

#include "app/AppSettings.h"
#include "engine/SceneRegistry.h"

namespace mj {

class LoadingLobby;
class SceneObject;
class World;

// The announcement loading scene's content: a loading caption and the controller, fetching the
// board from the settings' web host.
class LoadingLobbyContent {
 public:
  static constexpr std::string_view kName = "LoadingLobby";
  static constexpr std::string_view kCaption = "載入中...";

  static LoadingLobby& Build(World& world, SceneObject& parent, const AppSettings& settings);
  // The scene as the registry builds it.
  static SceneRegistry::Builder Builder(AppSettings settings);
};

}  // namespace mj
