/*
 * Turns a new single touch into a target number by casting it into the 2D scene and parsing the
 * name of the object it hits; each failing stage yields nothing.
 */
#include "table/overlays/TouchTarget.h"

#include <charconv>

#include "engine/Input.h"
#include "engine/Physics2D.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

namespace mj {

std::optional<int> TouchTarget::Hit(const World& world) {
  const std::optional<Touch> touch = world.input().SingleTouchBegan();
  if (!touch) {
    return std::nullopt;
  }
  // Through the main camera, or the default one when the scene has none.
  const std::optional<RaycastHit2D> hit =
      Physics2D::Raycast(world, world.ScreenToWorldPoint(touch->position).xy());
  if (!hit || hit->object == nullptr) {
    return std::nullopt;
  }
  return Number(hit->object->name());
}

std::optional<int> TouchTarget::Number(std::string_view name) {
  int n = 0;
  const char* end = name.data() + name.size();
  const auto [ptr, ec] = std::from_chars(name.data(), end, n);
  // ptr must reach the end: "200" gives 200, while "200b" is refused, as is a number too large for
  // int.
  if (ec != std::errc{} || ptr != end || name.empty()) {
    return std::nullopt;
  }
  return n;
}

}  // namespace mj
