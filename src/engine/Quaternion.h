#pragma once

#include "engine/Vector3.h"

namespace mj {

// A rotation. Euler angles are in degrees, applied z, then x, then y (the usual 2D-engine order),
// so a 2D rotation is just Euler(0, 0, angle).
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static constexpr Quaternion Identity() { return {}; }
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quaternion AngleAxis(float deg, Vector3 axis);

  Quaternion operator*(const Quaternion& o) const;
  Vector3 Rotate(Vector3 v) const;
  // The inverse of a unit quaternion.
  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  Vector3 EulerAngles() const;
  bool IsIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
  bool operator==(const Quaternion&) const = default;
};

}  // namespace mj
