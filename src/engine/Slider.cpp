/*
 * Turns touches into values and values into handle positions, both along the width of the object's
 * BoxCollider2D. Touches go through SetValue, which clamps, moves the handle and then notifies,
 * but only if the value differs.
 */
#include "engine/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/BoxCollider2D.h"
#include "engine/SceneObject.h"

namespace mj {

float Slider::Clamp(float v) const {
  // std::clamp would let NaN through, as comparisons with it are false.
  if (std::isnan(v)) {
    v = min_;
  }
  v = std::clamp(v, min_, max_);
  return whole_ ? std::round(v) : v;
}

void Slider::SetValue(float v) {
  v = Clamp(v);
  if (v == value_) {
    return;
  }
  value_ = v;
  PlaceHandle();
  onValueChanged_.Invoke(v);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  PlaceHandle();
}

void Slider::SetRange(float minValue, float maxValue) {
  if (std::isnan(minValue) || std::isnan(maxValue)) {
    return;
  }
  if (maxValue < minValue) {
    std::swap(minValue, maxValue);
  }
  min_ = minValue;
  max_ = maxValue;
  SetValue(value_);
  // SetValue returns early when the value still fits, yet its place has shifted: 5 is halfway
  // along 0..10 but a quarter along 0..20.
  PlaceHandle();
}

void Slider::SetWholeNumbers(bool on) {
  whole_ = on;
  SetValue(value_);
}

float Slider::normalizedValue() const {
  // An empty range gives 0, avoiding a division by zero.
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void Slider::SetHandle(SceneObject* handle) {
  handle_ = handle;
  PlaceHandle();
}

// The copied pointer still refers to the original's handle.
void Slider::OnCloned(const CloneMap& map) { handle_ = map.Map(handle_); }

void Slider::OnPointerDown(Vector2 worldPoint) { SetFromPoint(worldPoint); }
void Slider::OnDrag(Vector2 worldPoint) { SetFromPoint(worldPoint); }

void Slider::SetFromPoint(Vector2 worldPoint) {
  const auto* box = object().GetComponent<BoxCollider2D>();
  if (box == nullptr || box->size().x <= 0.0f) {
    return;
  }
  const Vector3 local = object().InverseTransformPoint(Vector3(worldPoint));
  const float left = box->offset().x - box->size().x * 0.5f;
  // With offset 0, width 4 and local x 1, left is -2 and t is 0.75, so a range of 0..10 gives 7.5.
  // Touches dragged past an edge stay at that end.
  const float t = std::clamp((local.x - left) / box->size().x, 0.0f, 1.0f);
  SetValue(min_ + t * (max_ - min_));
}

void Slider::PlaceHandle() {
  if (handle_ == nullptr) {
    return;
  }
  const auto* box = object().GetComponent<BoxCollider2D>();
  if (box == nullptr) {
    return;
  }
  const float x = box->offset().x - box->size().x * 0.5f + normalizedValue() * box->size().x;
  // A direct child takes x in local space; a handle elsewhere needs it in world space. The other
  // two coordinates are kept.
  if (handle_->parent() == &object()) {
    Vector3 p = handle_->localPosition();
    p.x = x;
    handle_->SetLocalPosition(p);
  } else {
    Vector3 p = handle_->position();
    p.x = object().TransformPoint({x, 0.0f, 0.0f}).x;
    handle_->SetPosition(p);
  }
}

}  // namespace mj
