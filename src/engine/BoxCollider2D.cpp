/*
 * Tests a world point against the box in the object's local space, so a plain range check covers
 * moved, rotated and scaled objects, and joins or leaves the world's colliders with the enable
 * hooks.
 */
#include "engine/BoxCollider2D.h"

#include <cmath>

#include "engine/SceneObject.h"
#include "engine/World.h"

namespace mj {

bool BoxCollider2D::OverlapPoint(Vector2 worldPoint) const {
  const SceneObject& o = object();
  const Vector3 scale = o.lossyScale();
  // A zero scale on either axis cannot be inverted, and leaves no area to hit.
  if (scale.x == 0.0f || scale.y == 0.0f) {
    return false;
  }
  const Vector3 local = o.InverseTransformPoint({worldPoint.x, worldPoint.y, o.position().z});
  return std::fabs(local.x - offset_.x) <= size_.x * 0.5f &&
         std::fabs(local.y - offset_.y) <= size_.y * 0.5f;
}

void BoxCollider2D::OnEngineEnable() { world().colliders().Add(*this); }
void BoxCollider2D::OnEngineDisable() { world().colliders().Remove(*this); }

}  // namespace mj
