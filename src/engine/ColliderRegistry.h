#pragma once

#include <span>
#include <vector>

#include "engine/BoxCollider2D.h"
#include "engine/SlotList.h"

namespace mj {

// The colliders that touches and rays can hit: those enabled on active objects, in no particular
// order. A collider joins when it becomes enabled and leaves when it stops.
class ColliderRegistry {
 public:
  ColliderRegistry() = default;
  ColliderRegistry(const ColliderRegistry&) = delete;
  ColliderRegistry& operator=(const ColliderRegistry&) = delete;

  std::span<BoxCollider2D* const> all() const { return colliders_.all(); }

 private:
  friend class BoxCollider2D;  // joins and leaves from its enable hooks

  void Add(BoxCollider2D& item) { colliders_.Add(item); }
  void Remove(BoxCollider2D& item) { colliders_.Remove(item); }

  SlotList<BoxCollider2D, &BoxCollider2D::colliderSlot_> colliders_;
};

}  // namespace mj
