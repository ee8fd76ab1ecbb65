#pragma once

#include "engine/Selectable.h"
#include "engine/Signal.h"

namespace mj {

class SceneObject;

// A horizontal slider over its object's collider: touching or dragging sets the value from where
// the touch lies between the collider's left and right edge. The optional handle object is moved
// along the same span.
class Slider : public Cloneable<Slider, Selectable> {
 public:
  float value() const { return value_; }
  // Clamps to minValue..maxValue (and rounds with wholeNumbers); listeners hear of a change.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void SetRange(float minValue, float maxValue);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool on);
  // 0..1 across the range.
  float normalizedValue() const;
  Signal<float>& onValueChanged() { return onValueChanged_; }

  SceneObject* handle() const { return handle_; }
  void SetHandle(SceneObject* handle);

  void OnCloned(const CloneMap& map) override;

 protected:
  void OnPointerDown(Vector2 worldPoint) override;
  void OnDrag(Vector2 worldPoint) override;

 private:
  float Clamp(float v) const;
  void SetFromPoint(Vector2 worldPoint);
  void PlaceHandle();

  float value_ = 0.0f;
  float min_ = 0.0f;
  float max_ = 1.0f;
  bool whole_ = false;
  SceneObject* handle_ = nullptr;
  Signal<float> onValueChanged_;
};

}  // namespace mj
