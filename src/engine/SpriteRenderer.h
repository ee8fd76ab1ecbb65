#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Renderer.h"

namespace mj {

// Draws one sprite, named by an id that the backend maps to a picture. Besides the main colour a
// sprite carries named material colours ("_Color", "_Color2") for shaders that tint in two tones.
// A background sprite may name a surround: a seamless picture repeated round it at its own scale
// out to the screen's edges, so that a window of any shape is covered. The surround continues the
// two tones: the top tint above the sprite, the bottom one below, the blend beside it.
class SpriteRenderer : public Cloneable<SpriteRenderer, Renderer> {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(std::string spriteId) : sprite_(std::move(spriteId)) {}

  DrawKind drawKind() const override { return DrawKind::Sprite; }

  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string id) { Change(sprite_, std::move(id)); }

  // Named material colours; a name that was never set has no value.
  void SetMaterialColor(std::string_view name, const Color& c);
  std::optional<Color> GetMaterialColor(std::string_view name) const;
  const std::vector<std::pair<std::string, Color>>& materialColors() const { return material_; }

  // The surround's sprite id; empty (the default) for none.
  const std::string& surround() const { return surround_; }
  void SetSurround(std::string id) { Change(surround_, std::move(id)); }

  bool flipX() const { return flipX_; }
  void SetFlipX(bool on) { Change(flipX_, on); }

 private:
  std::string sprite_;
  std::vector<std::pair<std::string, Color>> material_;
  std::string surround_;
  bool flipX_ = false;
};

}  // namespace mj
