#include "table/overlays/TingBoxContent.h"

#include <string>

#include "engine/Color.h"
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
constexpr Vector2 kMessageBack{250.0f, 36.0f};
constexpr Color kMessageBackColor{0.05f, 0.12f, 0.12f, 1.0f};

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
  // A dark strip under the words, so that they read on any cloth and cards.
  message
      .AddComponent<Image>(std::string(), Vector2{kMessageBack.x * kPixel, kMessageBack.y * kPixel})
      .SetColor(kMessageBackColor);
  message.GetComponent<Image>()->SetSortingOrder(kPanelOrder);

  const SceneObject* card = world.resources().Load(cardTemplatePath);
  if (card == nullptr) {
    Debug::Log("TingBoxContent: no card template at " + std::string(cardTemplatePath));
  }
  // Wakes at once (when the parent is shown) and hides the box.
  return box.AddComponent<TingBox>(card, &message);
}

}  // namespace mj
