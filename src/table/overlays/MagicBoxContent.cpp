/*
 * Builds the slot-machine overlay as a small object tree: panel, kind label and two stop controls
 * are placed first, then the MagicBox component is added with a pointer to the label, and last the
 * root is hidden. Child positions are in the root's scaled units, while texts undo that scale so
 * that their font size holds.
 */
#include "table/overlays/MagicBoxContent.h"

#include <string>

#include "engine/BoxCollider2D.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "table/overlays/MagicBox.h"
#include "table/overlays/UiCanvas.h"
#include "table/overlays/UiLook.h"

namespace mj {
namespace {

// A text's font size is in design points at world scale 1.
constexpr Vector3 kTextScale{1.0f / MagicBoxContent::kPixel, 1.0f / MagicBoxContent::kPixel, 1.0f};

constexpr Color kLabelColor{1.0f, 0.86f, 0.35f, 1.0f};
constexpr Color kStopColor{0.72f, 0.16f, 0.12f, 1.0f};
constexpr Vector2 kStopSize{140.0f, 56.0f};

SceneObject& AddText(SceneObject& parent, std::string name, std::string text, Vector3 position,
                     int fontSize, const Color& color) {
  SceneObject& o = parent.CreateChild(std::move(name));
  o.SetLocalPosition(position);
  o.SetLocalScale(kTextScale);
  auto& label = o.AddComponent<TextLabel>(std::move(text));
  label.SetFontSize(fontSize);
  label.SetColor(color);
  label.SetSortingOrder(3);
  return o;
}

// The control's name is its target number, such as "200", which TouchTarget::Number parses back
// after a hit, so a renamed control would no longer give its target. Collider and face share one
// size.
void AddStop(SceneObject& box, int target, Vector3 position) {
  SceneObject& stop = box.CreateChild(std::to_string(target));
  stop.SetLocalPosition(position);
  UiLook::ButtonFace(stop, kStopSize, 2, kStopColor);
  stop.AddComponent<BoxCollider2D>(kStopSize);
  AddText(stop, "Text", "停", {0.0f, 0.0f, -1.0f}, 32, Color::White());
}

}  // namespace

MagicBox& MagicBoxContent::Build(World& world, SceneObject& parent,
                                 std::string_view cardTemplatePath) {
  SceneObject& box = world.CreateObject("MagicBox", &parent);
  box.SetLocalPosition(kPlace);
  box.SetLocalScale({kPixel, kPixel, kPixel});

  UiCanvas::AddPanel(box, {0.0f, -30.0f, -700.0f}, {440.0f, 260.0f}, 1);

  SceneObject& kind = AddText(box, "MagicKind", "", {-100.0f, -10.0f, -800.0f}, 72, kLabelColor);
  AddStop(box, MagicBox::kKindStopTarget, {-100.0f, -110.0f, -810.0f});
  AddStop(box, MagicBox::kCardStopTarget, {100.0f, -110.0f, -810.0f});

  auto& magic = box.AddComponent<MagicBox>(&kind, world.resources().Load(cardTemplatePath));
  // Hidden only after the component is added: MagicBox makes its picture on waking, which needs an
  // active object.
  box.SetActive(false);
  return magic;
}

}  // namespace mj
