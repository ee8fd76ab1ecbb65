#include "scenes/TextRollPanelContent.h"

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "scenes/TextRollPanel.h"
#include "table/overlays/UiCanvas.h"

namespace mj {

TextRollPanel& TextRollPanelContent::Build(World& world, SceneObject& parent, int sortOrder) {
  constexpr float kPixel = 1.0f / UiCanvas::kPixelsPerUnit;
  SceneObject& strip = world.CreateObject("TextRollPanel", &parent);
  strip.SetLocalPosition({0.0f, 4.5f, -1.0f});
  strip.SetLocalScale({kPixel, kPixel, 1.0f});
  UiCanvas::AddPanel(strip, {0.0f, 0.0f, 0.0f}, {960.0f, 44.0f}, sortOrder);
  // The panel writes its text into the moving line's own label, so the line undoes the strip's
  // pixel scale itself.
  SceneObject& message = strip.CreateChild("Message");
  message.SetLocalScale({UiCanvas::kPixelsPerUnit, UiCanvas::kPixelsPerUnit, 1.0f});
  auto& text = message.AddComponent<TextLabel>();
  text.SetFontSize(26);
  text.SetSortingOrder(sortOrder + 1);
  auto& panel = strip.AddComponent<TextRollPanel>(&message);
  strip.SetActive(false);
  return panel;
}

}  // namespace mj
