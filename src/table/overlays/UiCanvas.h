#pragma once

#include <string>

namespace mj {

class SceneObject;
class TextLabel;

// Design-pixel space for the overlays laid out in pixels of the 960 x 640 design (the result
// word, the tally): a canvas whose local units are design pixels, and texts inside it that
// still draw at their font size. A text label draws its font size at world scale 1, so the
// label of a canvas text sits on a child that undoes the canvas's scale; the text object's own
// scale then zooms the text, as a pixel canvas would.
class UiCanvas {
 public:
  // 640 design pixels over the camera's 10 world units.
  static constexpr float kPixelsPerUnit = 64.0f;
  static constexpr const char* kLabelChild = "Label";

  // A child of parent at its origin whose local units are design pixels.
  static SceneObject& Create(SceneObject& parent, std::string name);
  // Gives an object inside a canvas its text.
  static TextLabel& AddText(SceneObject& object, std::string text, int fontSize, int sortOrder);
  // The text given by AddText; nullptr for an object without one.
  static TextLabel* TextOf(const SceneObject& object);
};

}  // namespace mj
