#pragma once

#include <string>
#include <utility>

#include "engine/Renderer.h"
#include "engine/Vector2.h"

namespace mj {

// A picture stretched over a rectangle of the given size (world units), centred on its object.
// Without a sprite it is a plain rectangle of its colour (a panel or a backing).
class Image : public Cloneable<Image, Renderer> {
 public:
  Image() = default;
  Image(std::string spriteId, Vector2 size) : sprite_(std::move(spriteId)), size_(size) {}

  DrawKind drawKind() const override { return DrawKind::Image; }

  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string id) { Change(sprite_, std::move(id)); }
  Vector2 size() const { return size_; }
  void SetSize(Vector2 size) { Change(size_, size); }

 private:
  std::string sprite_;
  Vector2 size_{1.0f, 1.0f};
};

}  // namespace mj
