/*
 * Builds the result word on its own canvas, with the fire and the winner line as children of the
 * word, so that they move and hide with it. The texts start empty; EndText fills them in when a
 * hand ends.
 */
#include "table/overlays/EndTextContent.h"

#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "table/overlays/EndText.h"
#include "table/overlays/UiCanvas.h"

namespace mj {

EndText& EndTextContent::Build(World& world, SceneObject& parent) {
  SceneObject& canvas = UiCanvas::Create(parent, "EndTextCanvas");
  SceneObject& word = world.CreateObject("EndText", &canvas);
  word.SetLocalPosition(kPosition);
  TextLabel& text = UiCanvas::AddText(word, "", kFontSize, kSortOrder);
  text.SetColor({1.0f, 0.86f, 0.25f, 1.0f});

  SceneObject& fire = word.CreateChild("Fire");
  fire.SetLocalPosition({0.0f, 0.0f, 1.0f});
  auto& flames = fire.AddComponent<Image>("effect/fire", Vector2{360.0f, 220.0f});
  // Order 59 against the word's 60 keeps the flames behind the text.
  flames.SetSortingOrder(kSortOrder - 1);

  // Under the word, whose win it was, clear of the opponent's discards below.
  SceneObject& who = word.CreateChild("Who");
  who.SetLocalPosition({0.0f, -62.0f, -0.1f});
  UiCanvas::AddText(who, "", 34, kSortOrder).SetColor(Color::White());

  auto& endText = word.AddComponent<EndText>(&fire, &who);
  word.SetActive(false);
  return endText;
}

}  // namespace mj
