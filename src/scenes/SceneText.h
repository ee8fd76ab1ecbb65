#pragma once

#include <string>

namespace mj {

class SceneObject;
class TextLabel;

// The text of a scene object that carries one: a TextLabel on the object or below it (a canvas
// text keeps its label on a child). Missing objects and labels are passed over.
class SceneText {
 public:
  static TextLabel* Of(const SceneObject* object);
  static void Set(const SceneObject* object, std::string text);
  static void Append(const SceneObject* object, const std::string& text);
  // Empty when there is no label.
  static std::string Get(const SceneObject* object);
};

}  // namespace mj
