#pragma once

#include <cstdint>
#include <utility>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Transient.h"

namespace mj {

enum class DrawKind { Sprite, Text, Image };

// The base of what gets drawn: a colour and a sort order. Higher sort orders are drawn later (on
// top); equal orders are drawn far to near (larger z first), then in creation order.
class Renderer : public Component {
 public:
  virtual DrawKind drawKind() const = 0;

  const Color& color() const { return color_; }
  void SetColor(const Color& c) { Change(color_, c); }
  void SetAlpha(float a) { Change(color_.a, a); }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { Change(sortingOrder_, order); }

 protected:
  Renderer() = default;
  Renderer(const Renderer&) = default;

  // Sets a property that shows on screen; the next frame is drawn when it differs.
  template <class T, class U>
  void Change(T& field, U&& value) {
    if (!(field == value)) {
      field = std::forward<U>(value);
      Changed();
    }
  }
  // Tells the registry that what this renderer draws changed (when it draws at all).
  void Changed();

 private:
  friend class RendererRegistry;  // keeps drawSlot_
  void OnEngineEnable() final;
  void OnEngineDisable() final;

  Color color_ = Color::White();
  int sortingOrder_ = 0;
  Transient<std::int32_t> drawSlot_{-1};
};

}  // namespace mj
