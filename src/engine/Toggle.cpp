/*
 * Keeps a switch's state and its check mark in step; clicks go through SetIsOn, so listeners hear
 * of them.
 */
#include "engine/Toggle.h"

#include "engine/SceneObject.h"

namespace mj {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) {
    return;
  }
  isOn_ = on;
  ShowGraphic();
  // Comes last, so listeners find state and check mark already updated.
  onValueChanged_.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

void Toggle::SetGraphic(SceneObject* checkMark) {
  graphic_ = checkMark;
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (graphic_ != nullptr) {
    graphic_->SetActive(isOn_);
  }
}

void Toggle::OnCloned(const CloneMap& map) { graphic_ = map.Map(graphic_); }

void Toggle::OnPointerClick(Vector2 /*worldPoint*/) { SetIsOn(!isOn_); }

}  // namespace mj
