#include "components/PopIn.h"

#include <algorithm>

#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace mj {

void PopIn::OnEnable() {
  // Read at every showing, so the object's rest state is whatever it was last left at.
  restScale_ = object().localScale();
  std::vector<Renderer*> renderers;
  object().GetComponentsInChildren<Renderer>(renderers, true);
  faded_.clear();
  faded_.reserve(renderers.size());
  for (Renderer* r : renderers) faded_.push_back({r, r->color().a});
  elapsed_ = 0.0f;
  playing_ = true;
  Apply(0.0f);
  SetUpdating(true);
}

void PopIn::Update() {
  elapsed_ += time().deltaTime();
  if (elapsed_ >= kDuration) {
    Settle();
  } else {
    Apply(elapsed_ / kDuration);
  }
}

void PopIn::OnDisable() {
  if (playing_) Settle();
}

void PopIn::Apply(float progress) {
  const float t = std::clamp(progress, 0.0f, 1.0f);
  // Ease out: quick at first, gentle as it lands.
  const float left = 1.0f - t;
  const float eased = 1.0f - left * left * left;
  const float factor = kStartScale + (1.0f - kStartScale) * eased;
  object().SetLocalScale({restScale_.x * factor, restScale_.y * factor, restScale_.z});
  for (const Faded& f : faded_) {
    if (Renderer* r = f.renderer.get()) r->SetAlpha(f.alpha * eased);
  }
}

void PopIn::Settle() {
  Apply(1.0f);
  faded_.clear();
  playing_ = false;
  SetUpdating(false);
}

}  // namespace mj
