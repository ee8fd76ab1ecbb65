#pragma once

#include <optional>

#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace mj {

class World;
class Camera;
class BoxCollider2D;
class SceneObject;

struct RaycastHit2D {
  BoxCollider2D* collider = nullptr;
  SceneObject* object = nullptr;
  Vector2 point;
};

// Ray hits on 2D box colliders. Rays go straight into the screen, so a ray is a 2D point: it hits
// the colliders that contain it, and the topmost wins: the one nearest the camera (smallest world
// z), then the one made last. Inactive objects and disabled colliders are never hit.
class Physics2D {
 public:
  static std::optional<RaycastHit2D> Raycast(const World& world, Vector2 worldPoint);
  // The ray from the camera through a screen point (pixels, origin bottom left).
  static std::optional<RaycastHit2D> RaycastFromScreen(const World& world, const Camera& camera,
                                                       Vector2 screenPoint);
};

}  // namespace mj
