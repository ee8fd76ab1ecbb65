#pragma once

#include <string_view>

#include "engine/Vector3.h"

namespace mj {

class Competition;
class NetService;
class RankTable;
class SceneObject;
class World;

// The tournament panel and the ranking table as the lobby's tournament dialog holds them: the
// status line, the countdown and the action button wired to the panel, then the table's title
// and its row template. Laid out in design pixels.
class CompetitionContent {
 public:
  struct Parts {
    Competition* competition = nullptr;
    RankTable* rankTable = nullptr;
  };

  static constexpr std::string_view kRowTemplatePath = "Prefabs/Competition/RankRaw";
  static constexpr Vector3 kPanelPlace{0.0f, 3.2f, -0.5f};
  static constexpr Vector3 kTablePlace{0.0f, 2.0f, -0.5f};

  // Builds under parent (active or not); ps is the connection service.
  static Parts Build(World& world, SceneObject& parent, NetService& ps);
};

}  // namespace mj
