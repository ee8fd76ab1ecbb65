/*
 * Builds the draw list by copying each active renderer's world transform and sort order into an
 * item, then sorting the items.
 */
#include "engine/RendererRegistry.h"

#include <algorithm>

#include "engine/Renderer.h"
#include "engine/SceneObject.h"

namespace mj {

void RendererRegistry::Collect(std::vector<DrawItem>& items) const {
  items.clear();
  for (const Renderer* r : renderers_.all()) {
    if (!r->isActiveAndEnabled()) {
      continue;
    }
    const SceneObject& o = r->object();
    items.push_back({r, o.position(), o.rotation(), o.lossyScale(), r->sortingOrder()});
  }
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.sortingOrder != b.sortingOrder) {
      return a.sortingOrder < b.sortingOrder;
    }
    if (a.position.z != b.position.z) {
      return a.position.z > b.position.z;  // far first
    }
    const auto ia = a.renderer->object().id();
    const auto ib = b.renderer->object().id();
    if (ia != ib) {
      return ia < ib;
    }
    // Renderers on one object tie on everything above; comparing addresses keeps their order
    // steady between frames, which std::sort alone does not promise.
    return a.renderer < b.renderer;
  });
}

}  // namespace mj
