#pragma once

#include "engine/Vector2.h"

namespace mj {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger (or the mouse) on the screen during this frame. Positions are in screen pixels with
// the origin at the bottom left and y upwards.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace mj
