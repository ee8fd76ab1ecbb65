/*
 * Builds rotations from angles in degrees, combines them, applies them to vectors and turns them
 * back into Euler angles.
 */
#include "engine/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mj {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
}  // namespace

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  const float len = axis.Length();
  if (len == 0.0f) {
    return Identity();
  }
  const float half = deg * kDegToRad * 0.5f;
  // Dividing by the length lets the axis have any non-zero length: 90 degrees about (0, 0, 2)
  // gives z = 0.7071 / 2 * 2 = 0.7071 and w = 0.7071.
  const float s = std::sin(half) / len;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // z first, then x, then y.
  return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
}

// In a product the right-hand rotation acts first, which is why Euler writes the z rotation last.
Quaternion Quaternion::operator*(const Quaternion& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::Rotate(Vector3 v) const {
  if (IsIdentity()) {
    return v;
  }
  // v' = v + w t + q x t, with t = 2 (q x v)
  const Vector3 q{x, y, z};
  const auto cross = [](Vector3 a, Vector3 b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  const Vector3 t = cross(q, v) * 2.0f;
  return v + t * w + cross(q, t);
}

Vector3 Quaternion::EulerAngles() const {
  // Rounding can push the sine slightly past 1, where asin would return NaN, hence the clamp.
  const float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
  const float ex = std::asin(sinX);
  const float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
  const float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  return {ex * kRadToDeg, ey * kRadToDeg, ez * kRadToDeg};
}

}  // namespace mj
