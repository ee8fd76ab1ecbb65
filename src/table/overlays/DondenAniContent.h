#pragma once

#include <string_view>

#include "core/Result.h"

namespace mj {

class DondenAni;
class SceneObject;
class World;

// The donden overlay: a background over the whole table ("backImg") and the 26 cards the overlay
// makes from the card template, all hidden until the exchange is shown. World units, at the
// table's origin.
class DondenAniContent {
 public:
  static constexpr float kBackWidth = 15.4f;
  static constexpr float kBackHeight = 10.4f;

  // cardTemplate is the resource path of a template carrying a CardObj; without one there is
  // nothing to animate, and the overlay is not built.
  static Result<DondenAni*> Build(World& world, SceneObject& parent, std::string_view cardTemplate);
};

}  // namespace mj
