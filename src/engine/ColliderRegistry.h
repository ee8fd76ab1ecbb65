#pragma once

#include <span>
#include <vector>

namespace mj {

class BoxCollider2D;

// The colliders that touches and rays can hit: those enabled on active objects, in no particular
// order. A collider joins when it becomes enabled and leaves when it stops.
class ColliderRegistry {
 public:
  ColliderRegistry() = default;
  ColliderRegistry(const ColliderRegistry&) = delete;
  ColliderRegistry& operator=(const ColliderRegistry&) = delete;

  std::span<BoxCollider2D* const> all() const { return colliders_; }

 private:
  friend class BoxCollider2D;  // joins and leaves from its enable hooks

  void Add(BoxCollider2D& collider);
  void Remove(BoxCollider2D& collider);

  std::vector<BoxCollider2D*> colliders_;
};

}  // namespace mj
