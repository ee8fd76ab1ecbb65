#pragma once

#include "engine/Signal.h"

namespace mj {

class World;

// The drawing surface in pixels, as the backend reports it each frame.
class Screen {
 public:
  static constexpr int NeverSleep = -1;

  int width() const { return width_; }
  int height() const { return height_; }
  float aspect() const { return height_ > 0 ? static_cast<float>(width_) / height_ : 1.0f; }
  // Seconds of idleness before the display dims; NeverSleep keeps it on.
  int sleepTimeout() const { return sleepTimeout_; }
  void SetSleepTimeout(int seconds);

  // Raised at the beginning of a frame whose screen size (width, height) differs from the last
  // frame's, before anything else of the frame runs.
  Signal<int, int> resized;

 private:
  friend class World;
  World* world_ = nullptr;
  int width_ = 960;
  int height_ = 640;
  int sleepTimeout_ = 0;
};

}  // namespace mj
