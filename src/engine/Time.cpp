/*
 * Advances the frame clock: latest step, running total, frame count.
 */
#include "engine/Time.h"

namespace mj {

void Time::Advance(float dt) {
  deltaTime_ = dt;
  time_ += dt;
  ++frameCount_;
}

}  // namespace mj
