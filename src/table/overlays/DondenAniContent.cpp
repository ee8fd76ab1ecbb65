/*
 * Checks the card template before it creates anything, so a failed Build returns an error and adds
 * no objects to the scene; otherwise it assembles the background and the animation component.
 */
#include "table/overlays/DondenAniContent.h"

#include <string>

#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/DondenAni.h"

namespace mj {

Result<DondenAni*> DondenAniContent::Build(World& world, SceneObject& parent,
                                           std::string_view cardTemplate) {
  const SceneObject* card = world.resources().Load(cardTemplate);
  if (card == nullptr || card->GetComponent<CardObj>() == nullptr) {
    return Error("donden overlay: no card template at \"" + std::string(cardTemplate) + "\"");
  }
  SceneObject& overlay = world.CreateObject("DondenAni", &parent);
  SceneObject& back = overlay.CreateChild("backImg");
  back.SetLocalPosition(DondenAni::kBackAway);
  auto& picture = back.AddComponent<Image>("", Vector2{kBackWidth, kBackHeight});
  picture.SetColor({0.04f, 0.16f, 0.10f, 1.0f});
  // One below the flying cards, 51 - 1 = 50, so the background covers the table's own cards but
  // not the moving ones.
  picture.SetSortingOrder(DondenAni::kCardSortOrder - 1);

  auto& donden = overlay.AddComponent<DondenAni>(card, &back);
  overlay.SetActive(false);
  return &donden;
}

}  // namespace mj
