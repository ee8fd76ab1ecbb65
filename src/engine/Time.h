#pragma once

#include <cstdint>

namespace mj {

// The frame clock. The frame time is handed to World::Step by the backend or the test; game logic
// reads it here and never reads a clock of its own.
class Time {
 public:
  // Seconds of the current frame (never negative).
  float deltaTime() const { return deltaTime_; }
  // Seconds since the world was made, the sum of all frame times.
  double time() const { return time_; }
  // Frames stepped so far; 1 during the first frame.
  std::uint64_t frameCount() const { return frameCount_; }

 private:
  friend class World;
  void Advance(float dt);

  float deltaTime_ = 0.0f;
  double time_ = 0.0;
  std::uint64_t frameCount_ = 0;
};

}  // namespace mj
