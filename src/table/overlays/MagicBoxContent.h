#pragma once

#include <string_view>

#include "engine/Vector3.h"

namespace mj {

class MagicBox;
class SceneObject;
class World;

// The magic box's scene content: under parent, a hidden object "MagicBox" whose local units are
// design pixels (960 x 640), holding a panel, the kind label "MagicKind" on the left, the card
// picture on the right (made by the box) and below them the two stop controls, "200" for the kind
// and "201" for the card, each with a 2D collider.
class MagicBoxContent {
 public:
  // The root's place under parent (world units), in front of the table, and its scale: one design
  // pixel.
  static constexpr Vector3 kPlace{0.0f, 0.0f, -24.0f};
  static constexpr float kPixel = 1.0f / 64.0f;

  // parent must be active, so that the box makes its picture now. The card object template is
  // loaded from cardTemplatePath.
  static MagicBox& Build(World& world, SceneObject& parent, std::string_view cardTemplatePath);
};

}  // namespace mj
