#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Transient.h"
#include "engine/Vector2.h"

namespace mj {

// A rectangle that touches and rays hit: size and offset in the object's local units (scaled and
// rotated with the object). Only colliders that are enabled on active objects can be hit.
class BoxCollider2D : public Cloneable<BoxCollider2D> {
 public:
  BoxCollider2D() = default;
  explicit BoxCollider2D(Vector2 size, Vector2 offset = {}) : size_(size), offset_(offset) {}

  Vector2 size() const { return size_; }
  void SetSize(Vector2 s) { size_ = s; }
  Vector2 offset() const { return offset_; }
  void SetOffset(Vector2 o) { offset_ = o; }

  // The world point lies inside the box (the point's z is ignored).
  bool OverlapPoint(Vector2 worldPoint) const;

 private:
  friend class ColliderRegistry;  // keeps colliderSlot_
  void OnEngineEnable() final;
  void OnEngineDisable() final;

  Vector2 size_{1.0f, 1.0f};
  Vector2 offset_;
  Transient<std::int32_t> colliderSlot_{-1};
};

}  // namespace mj
