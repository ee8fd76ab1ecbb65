/*
 * Builds the background sprite, the card collector and its touch areas under a parent object. The
 * layout component is added last, because adding it can wake it at once and it then works with the
 * sprite passed to it.
 */
#include "table/TableLayoutContent.h"

#include <string>

#include "engine/BoxCollider2D.h"
#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "table/TableLayout.h"

namespace mj {

TableLayout& TableLayoutContent::Build(World& world, SceneObject& parent,
                                       std::string_view cardTemplatePath) {
  SceneObject& back = world.CreateObject("back", &parent);
  back.SetLocalPosition(kBackPlace);
  auto& backSprite = back.AddComponent<SpriteRenderer>(kBackSprite);
  backSprite.SetSortingOrder(kBackSortOrder);
  backSprite.SetSurround(kBackSurround);

  SceneObject& collect = world.CreateObject("gCardCollect", &parent);
  for (int i = 0; i < kTouchAreas; ++i) {
    SceneObject& area = world.CreateObject(std::to_string(i), &collect);
    // Each hand slot lies one card width right of the last: slot 0 at -4.4, slot 12 at -4.4 + 12 *
    // 0.65 = 3.4. The step would put number 13 at 4.05, so the drawn card has its own x, 4.3.
    const float x =
        i == TableLayout::kDrawnCardTouch
            ? TableLayout::kMyDrawnX
            : TableLayout::kMyLeftX + TableLayout::m_CardImageWidth * static_cast<float>(i);
    area.SetLocalPosition({x, TableLayout::kMyRestY, TableLayout::kMyHandZ});
    area.AddComponent<BoxCollider2D>(kTouchSize, kTouchOffset);
  }

  const SceneObject* card = world.resources().Load(cardTemplatePath);
  // A missing template is only logged; the layout is still added, so the returned reference is
  // valid.
  if (card == nullptr) {
    Debug::Log("TableLayoutContent: no card template at " + std::string(cardTemplatePath));
  }
  // Wakes at once (when the parent is shown): colours the background and makes the cards.
  return collect.AddComponent<TableLayout>(card, &backSprite);
}

}  // namespace mj
