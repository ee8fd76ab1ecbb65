#pragma once

#include "engine/Selectable.h"
#include "engine/Signal.h"

namespace mj {

class SceneObject;

// An on/off switch: a click flips it. The optional check mark object is shown while it is on.
class Toggle : public Cloneable<Toggle, Selectable> {
 public:
  bool isOn() const { return isOn_; }
  // Sets the state and, when it changed, tells the listeners.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  Signal<bool>& onValueChanged() { return onValueChanged_; }

  SceneObject* graphic() const { return graphic_; }
  void SetGraphic(SceneObject* checkMark);

  void OnCloned(const CloneMap& map) override;

 protected:
  void OnPointerClick(Vector2 worldPoint) override;

 private:
  void ShowGraphic();
  bool isOn_ = false;
  SceneObject* graphic_ = nullptr;
  Signal<bool> onValueChanged_;
};

}  // namespace mj
