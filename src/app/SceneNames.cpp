/*
 * Builds the default scene table and looks up its rows, relying on row order matching the Scenes
 * values.
 */
#include "app/SceneNames.h"

#include <cstddef>

namespace mj {

SceneNames SceneNames::Default() {
  SceneNames names;
  names.initScene = "Login";
  names.scenes = {
      {"Start", "", false},              // Scenes::Start
      {"Login", "", false},              // Scenes::Login
      {"Lobby", "LoadingLobby", false},  // Scenes::Lobby
      {"Odds", "", false},               // Scenes::Odds
      {"Game", "", false},               // Scenes::Game
      {"GM", "", false},                 // Scenes::GM
  };
  return names;
}

// The signed index keeps a negative value negative, so it is refused; with six rows, 5 gives the
// last one and 6 gives null.
const SceneNameHolder* SceneNames::Row(Scenes scene) const {
  const auto idx = static_cast<std::int64_t>(scene);
  if (idx < 0 || idx >= static_cast<std::int64_t>(scenes.size())) return nullptr;
  return &scenes[static_cast<std::size_t>(idx)];
}

}  // namespace mj
