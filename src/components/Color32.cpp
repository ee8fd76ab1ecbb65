#include "components/Color32.h"

#include <algorithm>

namespace mj {
namespace {

std::uint8_t Channel(std::uint8_t from, std::uint8_t to, float t) {
  const float v = static_cast<float>(from) + (static_cast<float>(to) - from) * t;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

Color32 Color32::Lerp(Color32 from, Color32 to, float t) {
  // Also catches a NaN t, which clamp would pass through.
  t = t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
  return {Channel(from.r, to.r, t), Channel(from.g, to.g, t), Channel(from.b, to.b, t),
          Channel(from.a, to.a, t)};
}

}  // namespace mj
