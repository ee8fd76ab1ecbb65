#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace mj {

class Image;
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
  // A framed panel behind an overlay's parts: a child "Panel" of parent, size in parent's units.
  static constexpr Color kPanelColor{0.07f, 0.15f, 0.12f, 1.0f};
  static Image& AddPanel(SceneObject& parent, Vector3 position, Vector2 size, int sortOrder,
                         const Color& color = kPanelColor);
};

}  // namespace mj
