/*
 * Finds the label that belongs to a scene object and reads or writes its text; the other methods
 * all go through Of, so a null object or absent label is handled there once.
 */
#include "scenes/SceneText.h"

#include <utility>

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"

namespace mj {

TextLabel* SceneText::Of(const SceneObject* object) {
  return object != nullptr ? object->GetComponentInChildren<TextLabel>(true) : nullptr;
}

void SceneText::Set(const SceneObject* object, std::string text) {
  if (TextLabel* label = Of(object)) label->SetText(std::move(text));
}

void SceneText::Append(const SceneObject* object, const std::string& text) {
  if (TextLabel* label = Of(object)) {
    // Joined in a copy and written back, so the change goes through SetText.
    std::string joined = label->text();
    joined += text;
    label->SetText(std::move(joined));
  }
}

std::string SceneText::Get(const SceneObject* object) {
  const TextLabel* label = Of(object);
  return label != nullptr ? label->text() : std::string();
}

}  // namespace mj
