#pragma once

#include <string_view>

#include "engine/Vector3.h"

namespace mj {

class LastOpportunity;
class SceneObject;
class World;

// The last-opportunity overlay's scene content: under parent, a hidden object "LastOpportunity"
// whose local units are design pixels (960 x 640), holding a panel, the ten places (made by the
// overlay) and over each place its touch target "100".."109" with a 2D collider.
class LastOpportunityContent {
 public:
  // The root's place under parent (world units), in front of the table, and its scale: one design
  // pixel.
  static constexpr Vector3 kPlace{0.0f, 0.0f, -24.0f};
  static constexpr float kPixel = 1.0f / 64.0f;

  // parent must be active, so that the overlay makes its places now. The card object template is
  // loaded from cardTemplatePath.
  static LastOpportunity& Build(World& world, SceneObject& parent,
                                std::string_view cardTemplatePath);
};

}  // namespace mj
