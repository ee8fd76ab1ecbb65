#pragma once

#include "services/HouseAdOverlay.h"

namespace mj {

class World;

// Builds the house advertisement over the whole screen: a dimmed panel that takes every touch,
// a caption, the countdown and, for a rewarded video, a close control.
class HouseAdOverlayContent {
 public:
  struct Options {
    bool rewarded = false;
    bool testMode = false;
    float seconds = 5.0f;
    // The close control shows after this many seconds (a rewarded video's at once).
    float closableAfter = 0.0f;
  };
  static constexpr float kPixel = 1.0f / 64.0f;

  static HouseAdOverlay& Build(World& world, const Options& options,
                               HouseAdOverlay::Finished finished);
};

}  // namespace mj
