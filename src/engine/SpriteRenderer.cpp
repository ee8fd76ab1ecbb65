/*
 * Keeps material colours in a list searched by name: a known name is changed in place, a new one
 * is appended, and an absent one reads as nullopt.
 */
#include "engine/SpriteRenderer.h"

namespace mj {

void SpriteRenderer::SetMaterialColor(std::string_view name, const Color& c) {
  for (auto& [key, value] : material_) {
    if (key == name) {
      Change(value, c);
      return;
    }
  }
  material_.emplace_back(std::string(name), c);
  Changed();
}

std::optional<Color> SpriteRenderer::GetMaterialColor(std::string_view name) const {
  for (const auto& [key, value] : material_) {
    if (key == name) {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace mj
