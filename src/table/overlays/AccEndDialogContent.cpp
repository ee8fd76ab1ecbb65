/*
 * Builds the object tree of the tally dialog and wires it to its AccEndDialog component. The texts
 * and pictures are created as hidden children, and their pointers go into the component's public
 * fields, through which the dialog later fills and reveals them. The exit button bypasses the
 * component and reports straight to the table commands. The finished dialog stays inactive until
 * AccEndDialog::Show activates it.
 */
#include "table/overlays/AccEndDialogContent.h"

#include <string>
#include <utility>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/ITableCommands.h"
#include "table/overlays/UiCanvas.h"
#include "table/overlays/UiLook.h"

namespace mj {
namespace {

// Three layers from the base order of 55: the panel at 55, the firework and the exit button's face
// at 56, and the texts and the coin at 57, so the firework never covers the words.
constexpr int kPanelOrder = AccEndDialogContent::kSortOrder;
constexpr int kEffectOrder = kPanelOrder + 1;
constexpr int kTextOrder = kPanelOrder + 2;

SceneObject& Text(SceneObject& dialog, std::string name, Vector3 at, int fontSize, Color color) {
  SceneObject& o = dialog.CreateChild(std::move(name));
  o.SetLocalPosition(at);
  UiCanvas::AddText(o, "", fontSize, kTextOrder).SetColor(color);
  // Starts hidden and empty; AccEndDialog sets the words and activates the object when its stage
  // comes.
  o.SetActive(false);
  return o;
}

SceneObject& Picture(SceneObject& dialog, std::string name, Vector3 at, std::string sprite,
                     Vector2 size, int order) {
  SceneObject& o = dialog.CreateChild(std::move(name));
  o.SetLocalPosition(at);
  o.AddComponent<Image>(std::move(sprite), size).SetSortingOrder(order);
  o.SetActive(false);
  return o;
}

}  // namespace

AccEndDialog& AccEndDialogContent::Build(World& world, SceneObject& parent,
                                         ITableCommands& commands) {
  SceneObject& canvas = UiCanvas::Create(parent, "AccEndCanvas");
  SceneObject& dialog = world.CreateObject("AccEndDialog", &canvas);
  auto& panel = dialog.AddComponent<Image>("", Vector2{kPanelWidth, kPanelHeight});
  panel.SetColor({0.10f, 0.08f, 0.06f, 1.0f});
  panel.SetSortingOrder(kPanelOrder);
  UiLook::Frame(dialog, {kPanelWidth, kPanelHeight}, kPanelOrder);

  constexpr Color kWhite = Color::White();
  constexpr Color kGold{1.0f, 0.84f, 0.30f, 1.0f};
  auto& tally = dialog.AddComponent<AccEndDialog>();
  tally.BigHuText = &Text(dialog, "BigHuText", {0.0f, 50.0f, 0.0f}, 64, kGold);
  // Uses the same formula as the later lines, so the copies made of this text continue its column.
  tally.HuText = &Text(dialog, "HuText", AccEndDialog::LinePosition(0), 30, kWhite);
  tally.TotalText = &Text(dialog, "TotalText", {0.0f, -120.0f, 0.0f}, 40, kWhite);
  tally.RewardText = &Text(dialog, "RewardText", {0.0f, -178.0f, 0.0f}, 48, kGold);
  tally.WinText = &Text(dialog, "WinText", {30.0f, -234.0f, 0.0f}, 40, kGold);
  // The coin spans x from -92 to -48, to the left of the amount centred at 30; the dialog reveals
  // the two together.
  tally.CoinImg =
      &Picture(dialog, "CoinImg", {-70.0f, -234.0f, 0.0f}, "ui/coin", {44.0f, 44.0f}, kTextOrder);
  // Clear of the frame at the panel's foot.
  tally.FairText = &Text(dialog, "FairText", {0.0f, -272.0f, 0.0f}, 22, kWhite);
  // In the room the exit button leaves along the top.
  tally.WhoText = &Text(dialog, "WhoText", {-230.0f, 250.0f, 0.0f}, 34, kGold);
  tally.MovedText = &Text(dialog, "MovedText", {60.0f, 250.0f, 0.0f}, 30, kWhite);
  tally.m_firework = &Picture(dialog, "Firework", {0.0f, 120.0f, 1.0f}, "effect/firework",
                              {720.0f, 420.0f}, kEffectOrder);

  SceneObject& exit = dialog.CreateChild("ExitBtn");
  exit.SetLocalPosition(kExitPosition);
  UiLook::ButtonFace(exit, {kExitWidth, kExitHeight}, kEffectOrder, UiLook::kPrimary);
  // The collider has the size of the drawn face, so the area that takes a press matches what the
  // player sees.
  exit.AddComponent<BoxCollider2D>(Vector2{kExitWidth, kExitHeight});
  // The listener holds commands by reference, so the command object must outlive this button.
  exit.AddComponent<Button>().onClick().AddListener([&commands] { commands.AccExitBtn(); });
  UiCanvas::AddText(exit, "離開", 28, kTextOrder);

  // Hiding the root also hides the exit button, which is not deactivated by itself.
  dialog.SetActive(false);
  return tally;
}

}  // namespace mj
