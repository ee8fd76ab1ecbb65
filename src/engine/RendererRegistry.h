#pragma once

#include <span>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Renderer.h"
#include "engine/SlotList.h"

namespace mj {

// The renderers that draw: those enabled on active objects, in no particular order. A renderer
// joins when it becomes enabled and leaves when it stops.
class RendererRegistry {
 public:
  RendererRegistry() = default;
  RendererRegistry(const RendererRegistry&) = delete;
  RendererRegistry& operator=(const RendererRegistry&) = delete;

  std::span<Renderer* const> all() const { return renderers_.all(); }
  // Replaces items with what to draw, with world transforms, in drawing order (back to front).
  void Collect(std::vector<DrawItem>& items) const;

 private:
  friend class Renderer;  // joins and leaves from its enable hooks

  void Add(Renderer& item) { renderers_.Add(item); }
  void Remove(Renderer& item) { renderers_.Remove(item); }

  SlotList<Renderer, &Renderer::drawSlot_> renderers_;
};

}  // namespace mj
