#pragma once

#include <string_view>

namespace mj {

class LastOpportunity;
class SceneObject;
class World;

// The last-opportunity overlay's scene content: under parent, a hidden object "LastOpportunity"
// whose local units are design pixels (960 x 640), holding a panel, the ten places (made by the
// overlay) and over each place its touch target "100".."109" with a 2D collider.
class LastOpportunityContent {
 public:
  // parent must be active, so that the overlay makes its places now. The card object template is
  // loaded from cardTemplatePath.
  static LastOpportunity& Build(World& world, SceneObject& parent,
                                std::string_view cardTemplatePath);
};

}  // namespace mj
