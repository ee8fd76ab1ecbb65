#pragma once

#include <string_view>

#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace mj {

class SceneObject;
class TableLayout;
class World;

// The table layout's scene content under a parent object: the background "back" (a sprite whose
// material carries "_Color" and "_Color2", with the felt round it to the window's edges), the
// card collector "gCardCollect" with the layout, which makes its 110 cards as it wakes, and
// under the collector the 14 touch areas "0".."12" over this player's hand slots and "13" over
// the drawn card. Each touch area is a box a card wide and tall enough for a resting and a
// raised card.
class TableLayoutContent {
 public:
  static constexpr int kTouchAreas = 14;
  static constexpr Vector2 kTouchSize{0.65f, 1.25f};
  // Centred between the resting and the raised card.
  static constexpr Vector2 kTouchOffset{0.0f, 0.15f};
  // Far behind every card, and drawn first.
  static constexpr Vector3 kBackPlace{0.0f, 0.0f, 50.0f};
  static constexpr int kBackSortOrder = -10;
  static constexpr const char* kBackSprite = "table/back";
  // The felt repeated round the cloth to the edges of windows of other shapes than the design's.
  static constexpr const char* kBackSurround = "table/felt";

  // cardTemplatePath names the template of a card object (an object with a CardObj).
  static TableLayout& Build(World& world, SceneObject& parent, std::string_view cardTemplatePath);
};

}  // namespace mj
