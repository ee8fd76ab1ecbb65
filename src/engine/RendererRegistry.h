#pragma once

#include <span>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Renderer.h"
#include "engine/SlotList.h"

namespace mj {

// The renderers that draw: those enabled on active objects, in no particular order. A renderer
// joins when it becomes enabled and leaves when it stops. It also keeps whether the picture may
// have changed since the last draw list: a renderer joined or left, a drawn property changed or
// an object moved; the world skips drawing frames in which nothing did.
class RendererRegistry {
 public:
  RendererRegistry() = default;
  RendererRegistry(const RendererRegistry&) = delete;
  RendererRegistry& operator=(const RendererRegistry&) = delete;

  std::span<Renderer* const> all() const { return renderers_.all(); }
  // Replaces items with what to draw, with world transforms, in drawing order (back to front).
  void Collect(std::vector<DrawItem>& items) const;

  // Something drawn may look different now.
  void MarkChanged() { changed_ = true; }
  bool changed() const { return changed_; }

 private:
  friend class Renderer;  // joins and leaves from its enable hooks
  friend class World;     // clears the flag when it builds the draw list

  void Add(Renderer& item) {
    renderers_.Add(item);
    changed_ = true;
  }
  void Remove(Renderer& item) {
    renderers_.Remove(item);
    changed_ = true;
  }
  void ClearChanged() { changed_ = false; }

  SlotList<Renderer, &Renderer::drawSlot_> renderers_;
  bool changed_ = true;
};

}  // namespace mj
