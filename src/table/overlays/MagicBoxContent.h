#pragma once

#include <string_view>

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
  // parent must be active, so that the box makes its picture now. The card object template is
  // loaded from cardTemplatePath.
  static MagicBox& Build(World& world, SceneObject& parent, std::string_view cardTemplatePath);
};

}  // namespace mj
