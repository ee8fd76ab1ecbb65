#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Vector3.h"

namespace mj {

class Renderer;

// Each time its object is shown, the object pops in: it starts kStartScale times its own scale
// and transparent, and settles to its own scale and its renderers' own alpha over kDuration
// seconds of frame time. Hiding it midway puts it at rest at once. Once settled it no longer
// takes frames.
class PopIn : public Component {
 public:
  static constexpr float kStartScale = 1.4f;
  static constexpr float kDuration = 0.3f;

  bool playing() const { return playing_; }

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  struct Faded {
    Ref<Renderer> renderer;  // a part removed midway is skipped
    float alpha;
  };

  void Apply(float progress);
  void Settle();

  Vector3 restScale_ = Vector3::One();
  std::vector<Faded> faded_;
  float elapsed_ = 0.0f;
  bool playing_ = false;
};

}  // namespace mj
