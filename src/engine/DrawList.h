#pragma once

#include <vector>

#include "engine/Color.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace mj {

class Renderer;

// One thing to draw, with its world transform. renderer->drawKind() tells whether it is a
// SpriteRenderer, a TextLabel or an Image; the backend reads sprite ids, texts, sizes and colours
// from it. Valid until the next frame.
struct DrawItem {
  const Renderer* renderer = nullptr;
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
  int sortingOrder = 0;
};

struct CameraView {
  bool present = false;  // false: no camera, nothing is visible
  Vector3 position;
  Quaternion rotation;
  float orthographicSize = 5.0f;
  Color background = Color::Black();
};

// What a frame shows: the camera, the screen size and the items in drawing order (back to front).
struct DrawList {
  CameraView camera;
  int screenWidth = 0;
  int screenHeight = 0;
  std::vector<DrawItem> items;
};

}  // namespace mj
