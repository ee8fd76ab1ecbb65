/*
 * Keeps the enabled colliders in an unordered list in which each collider stores its own index, so
 * joining and leaving need no search.
 */
#include "engine/ColliderRegistry.h"

#include "engine/BoxCollider2D.h"

namespace mj {

void ColliderRegistry::Add(BoxCollider2D& collider) {
  if (collider.colliderSlot_ >= 0) {
    return;
  }
  collider.colliderSlot_ = static_cast<std::int32_t>(colliders_.size());
  colliders_.push_back(&collider);
}

// Order does not matter: the last entry fills the hole.
void ColliderRegistry::Remove(BoxCollider2D& collider) {
  const std::int32_t at = collider.colliderSlot_;
  if (at < 0) {
    return;
  }
  BoxCollider2D* last = colliders_.back();
  colliders_[static_cast<std::size_t>(at)] = last;
  last->colliderSlot_ = at;
  colliders_.pop_back();
  // Must come last: when the collider is itself the last entry, the steps above have just written
  // its old slot back.
  collider.colliderSlot_ = -1;
}

}  // namespace mj
