#pragma once

#include <cstdint>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Transient.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace mj {

// An orthographic camera looking along +z from its object's position. orthographicSize is half
// the visible height in world units; the visible width follows the screen's aspect. The main
// camera is the one tagged "MainCamera", or else the first enabled one.
class Camera : public Cloneable<Camera> {
 public:
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float halfHeight) { orthographicSize_ = halfHeight; }
  const Color& backgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& c) { background_ = c; }

  // Screen pixels (origin bottom left) to a world point on the camera's plane, and back.
  Vector3 ScreenToWorldPoint(Vector2 screen) const;
  Vector2 WorldToScreenPoint(Vector3 world) const;

 private:
  friend class CameraRegistry;  // keeps cameraSlot_
  void OnEngineEnable() final;
  void OnEngineDisable() final;

  float orthographicSize_ = 5.0f;
  Color background_ = Color::Black();
  Transient<std::int32_t> cameraSlot_{-1};
};

}  // namespace mj
