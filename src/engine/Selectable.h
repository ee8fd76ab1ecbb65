#pragma once

#include "engine/Component.h"
#include "engine/Transient.h"
#include "engine/Vector2.h"

namespace mj {

// The base of the UI controls. A control reacts to touches that hit the BoxCollider2D of its own
// object or of a descendant without a control of its own. A touch presses the control it began
// on; lifting it over the same control clicks it. A non-interactable control swallows the touch
// without reacting.
class Selectable : public Component {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  // A touch began on this control and has not ended yet.
  bool isPressed() const { return pressed_; }

 protected:
  Selectable() = default;
  Selectable(const Selectable&) = default;

  // Touch positions in world units.
  virtual void OnPointerDown(Vector2 /*worldPoint*/) {}
  virtual void OnDrag(Vector2 /*worldPoint*/) {}
  virtual void OnPointerUp(Vector2 /*worldPoint*/) {}
  virtual void OnPointerClick(Vector2 /*worldPoint*/) {}

 private:
  friend class UiRouter;  // presses and releases it

  void OnEngineDisable() final {
    pressed_ = false;
    OnControlDisable();
  }
  // For the engine's controls that hold more than a press: let go of the focus or the open list.
  virtual void OnControlDisable() {}

  bool interactable_ = true;
  Transient<bool> pressed_;
};

}  // namespace mj
