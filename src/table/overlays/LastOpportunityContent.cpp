#include "table/overlays/LastOpportunityContent.h"

#include <string>

#include "engine/BoxCollider2D.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "table/overlays/LastOpportunity.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

// A lying card at the places' scale of 80 is 52 x 58 pixels; the targets cover it and the gap.
constexpr Vector2 kTargetSize{66.0f, 64.0f};

}  // namespace

LastOpportunity& LastOpportunityContent::Build(World& world, SceneObject& parent,
                                               std::string_view cardTemplatePath) {
  SceneObject& root = world.CreateObject("LastOpportunity", &parent);
  root.SetLocalPosition(kPlace);
  root.SetLocalScale({kPixel, kPixel, kPixel});

  UiCanvas::AddPanel(root, {0.0f, -20.0f, 10.0f}, {720.0f, 120.0f}, 1);

  auto& draw = root.AddComponent<LastOpportunity>(world.resources().Load(cardTemplatePath));
  for (int i = 0; i < LastOpportunity::kPlaces; ++i) {
    // In front of the places, so that a touch on a card hits its place's target.
    SceneObject& target = root.CreateChild(std::to_string(LastOpportunity::kFirstTarget + i));
    target.SetLocalPosition({-315.0f + 70.0f * static_cast<float>(i), -20.0f, -12.0f});
    target.AddComponent<BoxCollider2D>(kTargetSize);
  }
  root.SetActive(false);
  return draw;
}

}  // namespace mj
