/*
 * Keeps two separate name tables, one of object pointers and one of callbacks that run at each
 * read. A driver finds the component with Of, looks up an object by name, then turns it into a
 * world point with TapPoint.
 */
#include "engine/SceneControls.h"

#include <utility>

#include "engine/BoxCollider2D.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

namespace mj {

void SceneControls::Expose(std::string name, SceneObject* object) {
  // Exposing a name again replaces its entry; the pointer is not owned.
  controls_[std::move(name)] = object;
}

void SceneControls::ExposeValue(std::string name, std::function<std::string()> read) {
  values_[std::move(name)] = std::move(read);
}

SceneObject* SceneControls::Control(std::string_view name) const {
  const auto it = controls_.find(name);
  return it != controls_.end() ? it->second : nullptr;
}

bool SceneControls::Shown(std::string_view name) const {
  const SceneObject* o = Control(name);
  return o != nullptr && o->activeInHierarchy();
}

std::string SceneControls::Value(std::string_view name) const {
  const auto it = values_.find(name);
  // An empty function reads as a missing name, since calling it would throw.
  return it != values_.end() && it->second ? it->second() : std::string();
}

std::vector<std::string> SceneControls::Names() const {
  std::vector<std::string> names;
  // Objects come first, each group sorted; a name in both tables appears twice.
  for (const auto& [name, object] : controls_) names.push_back(name);
  for (const auto& [name, read] : values_) names.push_back(name);
  return names;
}

Vector2 SceneControls::TapPoint(const SceneObject& object) {
  if (const auto* box = object.GetComponent<BoxCollider2D>()) {
    // The offset is local, so the object's transform must be applied to it.
    const Vector3 c = object.TransformPoint({box->offset().x, box->offset().y, 0.0f});
    return {c.x, c.y};
  }
  const Vector3 p = object.position();
  return {p.x, p.y};
}

SceneControls* SceneControls::Of(const World& world, std::string_view scene) {
  for (const auto& root : world.rootObjects()) {
    if (root->name() == scene && root->activeInHierarchy()) {
      // A matching root without this component does not end the search.
      if (auto* c = root->GetComponent<SceneControls>()) return c;
    }
  }
  return nullptr;
}

}  // namespace mj
