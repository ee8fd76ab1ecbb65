#pragma once

#include <string>
#include <vector>

#include "app/SceneNameHolder.h"
#include "app/Scenes.h"

namespace mj {

// The scene table: row i belongs to the Scenes value i.
struct SceneNames {
  std::string initScene;  // loaded at launch; empty means none
  std::vector<SceneNameHolder> scenes;

  // The game's table. The lobby is always entered through the announcement loading scene,
  // whose controller releases the waiting switch; the other rows switch directly.
  static SceneNames Default();

  // Row of a scene, or null when the table has no such row.
  const SceneNameHolder* Row(Scenes scene) const;
};

}  // namespace mj
