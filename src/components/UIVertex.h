#pragma once

#include "components/Color32.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace mj {

// One vertex of a UI mesh (a text's glyph quads): where it is, its colour and its texture point.
struct UIVertex {
  Vector3 position;
  Color32 color;
  Vector2 uv0;
};

}  // namespace mj
