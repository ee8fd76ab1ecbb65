/*
 * Converts between screen pixels and world units by way of a range of -1 to 1 across the screen,
 * centred on the camera's position. The camera's rotation plays no part.
 */
#include "engine/Camera.h"

#include "engine/SceneObject.h"
#include "engine/World.h"

namespace mj {

Vector3 Camera::ScreenToWorldPoint(Vector2 screen) const {
  const Screen& s = world().screen();
  const float w = s.width() > 0 ? static_cast<float>(s.width()) : 1.0f;
  const float h = s.height() > 0 ? static_cast<float>(s.height()) : 1.0f;
  const Vector3 p = object().position();
  const float halfH = orthographicSize_;
  const float halfW = halfH * w / h;
  // On a 960 by 640 screen with half-height 5, halfW is 7.5; pixel x 720 becomes 0.5 and lands
  // 3.75 units right of the camera.
  return {p.x + (screen.x / w * 2.0f - 1.0f) * halfW, p.y + (screen.y / h * 2.0f - 1.0f) * halfH,
          p.z};
}

Vector2 Camera::WorldToScreenPoint(Vector3 worldPoint) const {
  const Screen& s = world().screen();
  const float w = s.width() > 0 ? static_cast<float>(s.width()) : 1.0f;
  const float h = s.height() > 0 ? static_cast<float>(s.height()) : 1.0f;
  const Vector3 p = object().position();
  // This value is a divisor below, so a size of zero or less counts as 1.
  const float halfH = orthographicSize_ > 0.0f ? orthographicSize_ : 1.0f;
  const float halfW = halfH * w / h;
  return {((worldPoint.x - p.x) / halfW + 1.0f) * 0.5f * w,
          ((worldPoint.y - p.y) / halfH + 1.0f) * 0.5f * h};
}

void Camera::OnEngineEnable() { world().cameras().Add(*this); }
void Camera::OnEngineDisable() { world().cameras().Remove(*this); }

}  // namespace mj
