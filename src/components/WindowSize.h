#pragma once

#include "engine/Component.h"

namespace mj {

// Fits the orthographic camera of its object to the screen's aspect so that the design width
// stays visible on screens narrower than the design, and keeps the display from dimming. Acts
// once, at its first frame, when the screen's size is known.
class WindowSize : public Cloneable<WindowSize> {
 public:
  WindowSize() = default;
  WindowSize(float width, float height, float orthographicSize)
      : baseWidth(width), baseHeight(height), baseOrthographicSize(orthographicSize) {}

  // The camera's half-height for a screen of width x height pixels.
  float FittedSize(int width, int height) const;

  float baseWidth = 960.0f;
  float baseHeight = 640.0f;
  float baseOrthographicSize = 5.0f;

 protected:
  void Start() override;
};

}  // namespace mj
