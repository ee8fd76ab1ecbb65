/*
 * Creates canvases, texts and panels as child objects, keeping the pixel scale on the canvas and
 * its inverse on each text's label child. AddText and TextOf meet through the shared child name.
 */
#include "table/overlays/UiCanvas.h"

#include <utility>

#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "table/overlays/UiLook.h"

namespace mj {

SceneObject& UiCanvas::Create(SceneObject& parent, std::string name) {
  SceneObject& canvas = parent.CreateChild(std::move(name));
  constexpr float kUnit = 1.0f / kPixelsPerUnit;
  canvas.SetLocalScale({kUnit, kUnit, 1.0f});
  return canvas;
}

TextLabel& UiCanvas::AddText(SceneObject& object, std::string text, int fontSize, int sortOrder) {
  SceneObject& holder = object.CreateChild(kLabelChild);
  // Inside a canvas, 1/64 * 64 brings the label back to scale 1, while scaling object itself still
  // zooms the text.
  holder.SetLocalScale({kPixelsPerUnit, kPixelsPerUnit, 1.0f});
  auto& label = holder.AddComponent<TextLabel>(std::move(text));
  label.SetFontSize(fontSize);
  label.SetSortingOrder(sortOrder);
  return label;
}

TextLabel* UiCanvas::TextOf(const SceneObject& object) {
  const SceneObject* holder = object.FindChild(kLabelChild);
  return holder != nullptr ? holder->GetComponent<TextLabel>() : nullptr;
}

Image& UiCanvas::AddPanel(SceneObject& parent, Vector3 position, Vector2 size, int sortOrder,
                          const Color& color) {
  SceneObject& panel = parent.CreateChild("Panel");
  panel.SetLocalPosition(position);
  auto& back = panel.AddComponent<Image>(std::string(), size);
  back.SetColor(color);
  back.SetSortingOrder(sortOrder);
  // Comes after the panel is parented, since Frame sizes its lines from the panel's world scale.
  UiLook::Frame(panel, size, sortOrder);
  return back;
}

}  // namespace mj
