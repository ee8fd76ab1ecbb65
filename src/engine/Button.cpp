/*
 * Both click paths end in the onClick signal, but only Click checks interactable and
 * isActiveAndEnabled here.
 */
#include "engine/Button.h"

namespace mj {

void Button::Click() {
  if (interactable() && isActiveAndEnabled()) {
    onClick_.Invoke();
  }
}

void Button::OnPointerClick(Vector2 /*worldPoint*/) { onClick_.Invoke(); }

}  // namespace mj
