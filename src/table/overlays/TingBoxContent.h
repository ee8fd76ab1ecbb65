#pragma once

#include <string_view>

#include "engine/Vector3.h"

namespace mj {

class SceneObject;
class TingBox;
class World;

// The ready-hand box's scene content: the box "m_TingBox" under the table's parent object, with
// its panel Image and, above the panel, the message line. Inside the box positions are in design
// pixels; the box sits across the middle of the table. It starts hidden.
class TingBoxContent {
 public:
  // The box's place under parent (world units) and its scale: one design pixel.
  static constexpr Vector3 kPlace{0.0f, 0.8f, -22.0f};
  static constexpr float kPixel = 1.0f / 64.0f;

  static constexpr std::string_view kMessage = "聽牌！等待以下的牌";

  // cardTemplatePath names the template of a card object (an object with a CardObj) that the
  // box's cards are copied from.
  static TingBox& Build(World& world, SceneObject& parent, std::string_view cardTemplatePath);
};

}  // namespace mj
