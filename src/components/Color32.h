#pragma once

#include <cstdint>

namespace mj {

// A colour with four 8-bit channels, as UI meshes carry per vertex.
struct Color32 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  // Per channel from a (t = 0) to b (t = 1), t clamped to 0..1; fractions are cut off.
  static Color32 Lerp(Color32 from, Color32 to, float t);
  constexpr bool operator==(const Color32&) const = default;
};

}  // namespace mj
