#pragma once

#include <cstdint>

namespace mj {

// Index of a scene in the scene table (SceneNames::scenes).
enum class Scenes : std::int32_t {
  Start = 0,
  Login = 1,
  Lobby = 2,
  Odds = 3,
  Game = 4,
  GM = 5,
};

}  // namespace mj
