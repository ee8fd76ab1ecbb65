#pragma once

#include <string>

namespace mj {

// A sound known by its resource path ("Sounds/c_click"); the backend finds the samples by the
// path. The length lets the engine know when a one-shot play has ended.
struct AudioClip {
  std::string path;
  float length = 1.0f;  // seconds
};

}  // namespace mj
