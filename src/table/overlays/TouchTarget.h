#pragma once

#include <optional>
#include <string_view>

namespace mj {

class World;

// Picking on the table: a frame with exactly one touch that has just begun casts a ray from the
// main camera through it, and the hit object's name, read as a decimal number, names the target.
class TouchTarget {
 public:
  // The number of this frame's target; nothing when the frame has no such touch, the ray hits
  // nothing, or the hit object's name is not a number.
  static std::optional<int> Hit(const World& world);
  // The whole name as a decimal number, or nothing.
  static std::optional<int> Number(std::string_view name);
};

}  // namespace mj
