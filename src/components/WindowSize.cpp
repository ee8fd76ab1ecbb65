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
  return std::max(baseOrthographicSize * (baseWidth * aspect / baseHeight), baseOrthographicSize);
}

void WindowSize::Start() {
  Screen& screen = world().screen();
  if (auto* camera = object().GetComponent<Camera>()) {
    camera->SetOrthographicSize(FittedSize(screen.width(), screen.height()));
  }
  screen.SetSleepTimeout(Screen::NeverSleep);
}

}  // namespace mj
