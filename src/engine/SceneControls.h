#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Vector2.h"

namespace mj {

class SceneObject;
class World;

// What a scene offers to be driven by name, by an automatic player or a test, without its
// internals: its controls and dialogs (scene objects) and a few values read when asked (a
// message, a state). The scene's content builder fills it on the scene's root object.
class SceneControls : public Component {
 public:
  void Expose(std::string name, SceneObject* object);
  void ExposeValue(std::string name, std::function<std::string()> read);

  // The object exposed under name; null when none is.
  SceneObject* Control(std::string_view name) const;
  // The object is exposed and active in its scene.
  bool Shown(std::string_view name) const;
  // The value exposed under name; empty when none is.
  std::string Value(std::string_view name) const;
  std::vector<std::string> Names() const;
  // Where a finger presses the object: the centre of its collider, else its position.
  static Vector2 TapPoint(const SceneObject& object);

  // The surface of the scene whose root object is named scene; null when it is not loaded.
  static SceneControls* Of(const World& world, std::string_view scene);

 private:
  std::map<std::string, SceneObject*, std::less<>> controls_;
  std::map<std::string, std::function<std::string()>, std::less<>> values_;
};

}  // namespace mj
