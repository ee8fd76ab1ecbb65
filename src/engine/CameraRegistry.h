#pragma once

#include <span>
#include <vector>

#include "engine/Camera.h"
#include "engine/DrawList.h"
#include "engine/SlotList.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace mj {

class Screen;

// The cameras enabled on active objects, and which of them is the main one: the first tagged
// "MainCamera", or else the first made.
class CameraRegistry {
 public:
  CameraRegistry() = default;
  CameraRegistry(const CameraRegistry&) = delete;
  CameraRegistry& operator=(const CameraRegistry&) = delete;

  std::span<Camera* const> all() const { return cameras_.all(); }
  Camera* mainCamera() const;
  // What the main camera sees; not present without one.
  CameraView mainView() const;
  // Screen pixels (origin bottom left) to world units through the main camera, and back; without
  // one, through a default camera at the origin with half-height 5.
  Vector3 ScreenToWorldPoint(const Screen& screen, Vector2 point) const;
  Vector2 WorldToScreenPoint(const Screen& screen, Vector3 point) const;

 private:
  friend class Camera;  // joins and leaves from its enable hooks

  void Add(Camera& item) { cameras_.Add(item); }
  void Remove(Camera& item) { cameras_.Remove(item); }

  SlotList<Camera, &Camera::cameraSlot_> cameras_;
};

}  // namespace mj
