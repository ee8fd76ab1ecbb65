/*
 * Assembles the button from a face, a collider of the same size, a click handler and a label, then
 * hands the label to DondenBtn.
 */
#include "table/overlays/DondenBtnContent.h"

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Color.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "table/overlays/DondenBtn.h"
#include "table/overlays/ITableCommands.h"
#include "table/overlays/UiLook.h"

namespace mj {

DondenBtn& DondenBtnContent::Build(World& world, SceneObject& parent, ITableCommands& commands) {
  SceneObject& button = world.CreateObject("DondenBtn", &parent);
  button.SetLocalPosition(kPosition);
  UiLook::ButtonFace(button, {kWidth, kHeight}, kSortOrder, UiLook::kPrimary);
  button.AddComponent<BoxCollider2D>(Vector2{kWidth, kHeight});
  // The handler keeps a reference, so commands must outlive the button.
  button.AddComponent<Button>().onClick().AddListener([&commands] { commands.sendDonden(); });

  SceneObject& text = button.CreateChild("DondenText");
  text.SetLocalPosition({0.0f, 0.0f, -0.1f});
  // Matches DondenBtn's start count of 5; SubCount rewrites the label only after an exchange, so
  // the two must change together.
  auto& label = text.AddComponent<TextLabel>(kFirstLabel);
  label.SetFontSize(26);
  label.SetSortingOrder(kSortOrder + 1);

  auto& donden = button.AddComponent<DondenBtn>(&text);
  button.SetActive(false);
  return donden;
}

}  // namespace mj
