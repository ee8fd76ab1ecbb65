#pragma once

#include "engine/Component.h"
#include "engine/Signal.h"

namespace mj {

// Fits the orthographic camera of its object to the screen's aspect so that the whole design
// rectangle stays visible: on screens narrower than the design (a phone held upright) the view
// grows in height, on wider ones in width. Fits at its first frame, when the screen's size is
// known, and again whenever the screen changes size; keeps the display from dimming.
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
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Fit(int width, int height);

  Signal<int, int>::Id resizeListener_ = 0;
};

}  // namespace mj
