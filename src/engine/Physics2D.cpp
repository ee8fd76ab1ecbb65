/*
 * Finds the topmost collider at a point by scanning the world's colliders; a screen point is first
 * turned into a world point by the camera.
 */
#include "engine/Physics2D.h"

#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

namespace mj {

std::optional<RaycastHit2D> Physics2D::Raycast(const World& world, Vector2 worldPoint) {
  BoxCollider2D* best = nullptr;
  float bestZ = 0.0f;
  for (BoxCollider2D* c : world.colliders().all()) {
    if (!c->isActiveAndEnabled() || !c->OverlapPoint(worldPoint)) {
      continue;
    }
    const float z = c->object().position().z;
    // At equal z the object with the higher id wins, whatever the scan order: ids 4 and 7 at z 0
    // give 7.
    if (best == nullptr || z < bestZ || (z == bestZ && c->object().id() > best->object().id())) {
      best = c;
      bestZ = z;
    }
  }
  if (best == nullptr) {
    return std::nullopt;
  }
  return RaycastHit2D{best, &best->object(), worldPoint};
}

std::optional<RaycastHit2D> Physics2D::RaycastFromScreen(const World& world, const Camera& camera,
                                                         Vector2 screenPoint) {
  return Raycast(world, camera.ScreenToWorldPoint(screenPoint).xy());
}

}  // namespace mj
