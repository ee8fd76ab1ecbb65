#include "table/overlays/TingBoxContent.h"

#include <string>

#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "table/overlays/TingBox.h"

namespace mj {
namespace {

// Over the table's cards (order 0); the box's cards take order 2.
constexpr int kPanelOrder = 1;
constexpr int kMessageOrder = 3;
constexpr int kMessageFont = 24;
// Above the panel, whose height is fixed.
constexpr Vector3 kMessageAt{0.0f, 62.0f, -1.0f};

}  // namespace

TingBox& TingBoxContent::Build(World& world, SceneObject& parent,
                               std::string_view cardTemplatePath) {
  SceneObject& box = world.CreateObject("m_TingBox", &parent);
  box.SetLocalPosition(kPlace);
  box.SetLocalScale({kPixel, kPixel, kPixel});
  box.AddComponent<Image>(std::string(), Vector2{TingBox::kPanelMargin, TingBox::kPanelHeight})
      .SetSortingOrder(kPanelOrder);

  SceneObject& message = box.CreateChild("Message");
  message.SetLocalPosition(kMessageAt);
  // The label keeps its font size at design scale.
  message.SetLocalScale({1.0f / kPixel, 1.0f / kPixel, 1.0f});
  auto& label = message.AddComponent<TextLabel>(std::string(kMessage));
  label.SetFontSize(kMessageFont);
  label.SetColor(TingBox::kMessageColor);
  label.SetSortingOrder(kMessageOrder);

  const SceneObject* card = world.resources().Load(cardTemplatePath);
  if (card == nullptr) {
    Debug::Log("TingBoxContent: no card template at " + std::string(cardTemplatePath));
  }
  // Wakes at once (when the parent is shown) and hides the box.
  return box.AddComponent<TingBox>(card, &message);
}

}  // namespace mj
