#pragma once

#include "engine/Selectable.h"
#include "engine/Signal.h"

namespace mj {

// A button: each click calls the onClick listeners. Click() does what a touch does, for code
// that presses a button itself; it does nothing when the button is not interactable.
class Button : public Cloneable<Button, Selectable> {
 public:
  Signal<>& onClick() { return onClick_; }
  void Click();

 protected:
  void OnPointerClick(Vector2 worldPoint) override;

 private:
  Signal<> onClick_;
};

}  // namespace mj
