/*
 * Sets the camera's half-height from the screen's aspect, in Start and again on each resize signal
 * while enabled. OnDisable removes the listener by the id that OnEnable stored.
 */
#include "components/WindowSize.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/World.h"

namespace mj {

float WindowSize::FittedSize(int width, int height) const {
  if (width <= 0 || height <= 0 || baseHeight <= 0.0f) {
    return baseOrthographicSize;  // no usable screen: keep the design framing
  }
  const float aspect = static_cast<float>(height) / static_cast<float>(width);
  // With the defaults, a 640 x 960 screen gives 5 * (960 * 1.5 / 640) = 11.25; 1920 x 1080 gives
  // about 4.2, which max raises to 5.
  return std::max(baseOrthographicSize * (baseWidth * aspect / baseHeight), baseOrthographicSize);
}

void WindowSize::Fit(int width, int height) {
  if (auto* camera = object().GetComponent<Camera>()) {
    camera->SetOrthographicSize(FittedSize(width, height));
  }
}

void WindowSize::Start() {
  Screen& screen = world().screen();
  Fit(screen.width(), screen.height());
  screen.SetSleepTimeout(Screen::NeverSleep);
}

void WindowSize::OnEnable() {
  resizeListener_ =
      world().screen().resized.AddListener([this](int width, int height) { Fit(width, height); });
}

void WindowSize::OnDisable() {
  world().screen().resized.RemoveListener(resizeListener_);
  resizeListener_ = 0;
}

}  // namespace mj
