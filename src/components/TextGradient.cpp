#include "components/TextGradient.h"

namespace mj {

void TextGradient::ModifyMesh(std::span<UIVertex> vertices) const {
  if (vertices.empty()) {
    return;
  }
  // The range starts at the first vertex: any height, -1 included, is a real height.
  float bottom = vertices.front().position.y;
  float top = bottom;
  for (const UIVertex& v : vertices) {
    const float y = v.position.y;
    if (y > top) {
      top = y;
    } else if (y < bottom) {
      bottom = y;
    }
  }
  const float span = top - bottom;
  for (UIVertex& v : vertices) {
    const float t = span > 0.0f ? (v.position.y - bottom) / span : 1.0f;
    v.color = Color32::Lerp(bottomColor, topColor, t);
  }
}

}  // namespace mj
