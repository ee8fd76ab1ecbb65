#include "engine/RendererRegistry.h"

#include <algorithm>

#include "engine/Renderer.h"
#include "engine/SceneObject.h"

namespace mj {

void RendererRegistry::Add(Renderer& renderer) {
  if (renderer.drawSlot_ >= 0) {
    return;
  }
  renderer.drawSlot_ = static_cast<std::int32_t>(renderers_.size());
  renderers_.push_back(&renderer);
}

// Order does not matter: the last entry fills the hole.
void RendererRegistry::Remove(Renderer& renderer) {
  const std::int32_t at = renderer.drawSlot_;
  if (at < 0) {
    return;
  }
  Renderer* last = renderers_.back();
  renderers_[static_cast<std::size_t>(at)] = last;
  last->drawSlot_ = at;
  renderers_.pop_back();
  renderer.drawSlot_ = -1;
}

void RendererRegistry::Collect(std::vector<DrawItem>& items) const {
  items.clear();
  for (const Renderer* r : renderers_) {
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
    return a.renderer < b.renderer;
  });
}

}  // namespace mj
