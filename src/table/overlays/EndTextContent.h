#pragma once

#include "engine/Vector3.h"

namespace mj {

class EndText;
class SceneObject;
class World;

// The result word: a design-pixel canvas "EndTextCanvas" with the word "EndText" (hidden until a
// hand ends) and, behind the word, its fire effect "Fire".
class EndTextContent {
 public:
  // Where the word lands for this client's result (design pixels).
  static constexpr Vector3 kPosition{0.0f, 40.0f, 0.0f};
  static constexpr int kFontSize = 120;
  static constexpr int kSortOrder = 60;

  static EndText& Build(World& world, SceneObject& parent);
};

}  // namespace mj
