/*
 * Builds the command panel as scene objects: a framed image with a prompt, a strip of buttons and
 * a close control. AddText and AddButton make the children, and Build gathers their pointers in a
 * ComDialog::Parts that the ComDialog component receives at the end. The action, chow and kong
 * buttons share the same stretch of the panel, so the groups cannot be shown side by side. A click
 * calls the controller through its own lambda and does not pass through the dialog.
 */
#include "table/overlays/ComDialogContent.h"

#include <array>
#include <string>
#include <utility>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Color.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "table/overlays/ComDialog.h"
#include "table/overlays/ITableCommands.h"
#include "table/overlays/UiLook.h"

namespace mj {
namespace {

// Drawn over the table's cards (order 0); the pictures take order 2, between the buttons and
// the captions.
constexpr int kPanelOrder = 1;
constexpr int kButtonOrder = 1;
constexpr int kCaptionOrder = 3;

constexpr Color kPanelColor{0.05f, 0.12f, 0.12f, 1.0f};
constexpr Color kActionColor = ComDialog::kActionColor;
constexpr Color kVariantColor{0.96f, 0.91f, 0.76f, 1.0f};
constexpr Color kCloseColor{0.30f, 0.36f, 0.48f, 1.0f};

constexpr Vector2 kPanelSize{900.0f, 130.0f};
constexpr Vector2 kActionSize{100.0f, 80.0f};
// Centres 120 apart with faces 100 wide leave gaps of 20. The last face ends at 160 + 50 = 210,
// well before the close button's left edge at 370 - 60 = 310.
constexpr std::array<float, 5> kActionX{-320.0f, -200.0f, -80.0f, 40.0f, 160.0f};
// Room for three pictures 60 apart.
constexpr Vector2 kEatSize{190.0f, 100.0f};
// Centres 210 apart with faces 190 wide leave gaps of 20. The first face starts at -330 - 95 =
// -425, inside the panel's edge at -450.
constexpr std::array<float, 3> kEatX{-330.0f, -120.0f, 90.0f};
constexpr Vector2 kGangSize{80.0f, 100.0f};
constexpr std::array<float, 4> kGangX{-330.0f, -230.0f, -130.0f, -30.0f};
constexpr Vector2 kCloseSize{120.0f, 80.0f};
constexpr float kCloseX = 370.0f;
// Buttons lie a little nearer than the panel, so they are drawn over it.
constexpr float kButtonZ = -1.0f;

constexpr int kActionFont = 34;
constexpr int kCloseFont = 26;
constexpr int kPromptFont = 26;

// A text at design size: the label's object undoes the panel's pixel scale.
SceneObject& AddText(SceneObject& parent, std::string name, std::string_view text, Vector3 at,
                     int fontSize, const Color& color) {
  SceneObject& o = parent.CreateChild(std::move(name));
  o.SetLocalPosition(at);
  // The panel scales by 1/64, so this is 64 and the two cancel out. Only the object's own scale
  // changes: its position still counts in the parent's design pixels.
  const float undo = 1.0f / ComDialogContent::kPixel;
  o.SetLocalScale({undo, undo, 1.0f});
  auto& label = o.AddComponent<TextLabel>(std::string(text));
  label.SetFontSize(fontSize);
  label.SetColor(color);
  label.SetSortingOrder(kCaptionOrder);
  return o;
}

template <class Fn>
Button& AddButton(SceneObject& parent, std::string name, std::string_view caption, float x,
                  Vector2 size, const Color& color, int fontSize, Fn&& onClick) {
  SceneObject& o = parent.CreateChild(std::move(name));
  o.SetLocalPosition({x, 0.0f, kButtonZ});
  UiLook::ButtonFace(o, size, kButtonOrder, color);
  o.AddComponent<BoxCollider2D>(size);
  auto& button = o.AddComponent<Button>();
  button.onClick().AddListener(std::forward<Fn>(onClick));
  // Variant buttons pass an empty caption and get no label, so their font size of 0 is never used.
  if (!caption.empty()) {
    AddText(o, "Caption", caption, {0.0f, 0.0f, 0.0f}, fontSize, Color::White());
  }
  return button;
}

}  // namespace

ComDialog& ComDialogContent::Build(World& world, SceneObject& parent, ITableCommands& commands,
                                   std::string_view cardTemplatePath) {
  SceneObject& root = world.CreateObject("cmdDialog", &parent);
  root.SetLocalPosition(kPlace);
  // At this scale the 900 by 130 pixel panel becomes about 14.1 by 2.0 world units.
  root.SetLocalScale({kPixel, kPixel, kPixel});
  auto& panel = root.AddComponent<Image>(std::string(), kPanelSize);
  panel.SetColor(kPanelColor);
  panel.SetSortingOrder(kPanelOrder);
  UiLook::Frame(root, kPanelSize, kPanelOrder);

  // Each lambda copies this pointer and uses it on a later click, long after Build has returned.
  ITableCommands* c = &commands;
  ComDialog::Parts parts;
  parts.changeMes =
      &AddText(root, "ChangeMes", kPrompt, {-80.0f, 0.0f, kButtonZ}, kPromptFont, Color::White());

  parts.eatBtn = &AddButton(root, "EatBtn", "吃", kActionX[0], kActionSize, kActionColor,
                            kActionFont, [c] { c->EatBtn(); });
  parts.pongBtn = &AddButton(root, "PongBtn", "碰", kActionX[1], kActionSize, kActionColor,
                             kActionFont, [c] { c->PongBtn(); });
  parts.gangBtn = &AddButton(root, "GangBtn", "槓", kActionX[2], kActionSize, kActionColor,
                             kActionFont, [c] { c->GangBtn(); });
  parts.tingBtn = &AddButton(root, "TingBtn", "聽", kActionX[3], kActionSize, kActionColor,
                             kActionFont, [c] { c->TingBtn(); });
  parts.huBtn = &AddButton(root, "HuBtn", "胡", kActionX[4], kActionSize, kActionColor, kActionFont,
                           [c] { c->HuBtn(); });

  // The variant buttons show card pictures rather than captions.
  parts.eatVariants = {
      &AddButton(root, "Eat1Btn", "", kEatX[0], kEatSize, kVariantColor, 0, [c] { c->Eat1Btn(); }),
      &AddButton(root, "Eat2Btn", "", kEatX[1], kEatSize, kVariantColor, 0, [c] { c->Eat2Btn(); }),
      &AddButton(root, "Eat3Btn", "", kEatX[2], kEatSize, kVariantColor, 0, [c] { c->Eat3Btn(); }),
  };
  parts.gangVariants = {
      &AddButton(root, "Gang1Btn", "", kGangX[0], kGangSize, kVariantColor, 0,
                 [c] { c->Gang1Btn(); }),
      &AddButton(root, "Gang2Btn", "", kGangX[1], kGangSize, kVariantColor, 0,
                 [c] { c->Gang2Btn(); }),
      &AddButton(root, "Gang3Btn", "", kGangX[2], kGangSize, kVariantColor, 0,
                 [c] { c->Gang3Btn(); }),
      &AddButton(root, "Gang4Btn", "", kGangX[3], kGangSize, kVariantColor, 0,
                 [c] { c->Gang4Btn(); }),
  };
  // Hidden because they lie over the action buttons: Eat1Btn spans -425 to -235 and would cover
  // EatBtn, which spans -370 to -270.
  for (Button* b : parts.eatVariants) {
    b->object().SetActive(false);
  }
  for (Button* b : parts.gangVariants) {
    b->object().SetActive(false);
  }

  // Stays in every form: it passes on the menu and sends the exchange from the prompt.
  AddButton(root, "CloseBtn", kCloseCaption, kCloseX, kCloseSize, kCloseColor, kCloseFont,
            [c] { c->cmdCloseBtn(); });

  // A missing template is only logged: the dialog is still built with its buttons wired, but it
  // has no card pictures.
  parts.cardObj = world.resources().Load(cardTemplatePath);
  if (parts.cardObj == nullptr) {
    Debug::Log("ComDialogContent: no card template at " + std::string(cardTemplatePath));
  }
  // Added last, so that it wakes with its parts in place.
  ComDialog& dialog = root.AddComponent<ComDialog>(parts);
  // Under a parent that is itself hidden the dialog cannot wake before this, and its first Show
  // does the creation work instead.
  root.SetActive(false);
  return dialog;
}

}  // namespace mj
