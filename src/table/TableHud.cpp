/*
 * Turns the hand's state into the table's texts and moves a mark under the newest discard. Refresh
 * derives visibility and wording afresh on each call, while the mark depends on memory:
 * MarkLastDiscard compares each pool's count with the one kept from the previous call. Refresh
 * must therefore run between two changes of a pool for both to be noticed.
 */
#include "table/TableHud.h"

#include <string>

#include "app/GameDataManager.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "table/TableLayout.h"
#include "table/TableTurn.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

using T = TableTurn;

// A missing object or one without a label is passed over, so a table lacking some parts still
// refreshes.
void Write(SceneObject* object, const std::string& text) {
  if (object == nullptr) return;
  if (TextLabel* label = UiCanvas::TextOf(*object)) label->SetText(text);
}

void Show(SceneObject* object, bool on) {
  if (object != nullptr && object->activeSelf() != on) object->SetActive(on);
}

// The mark lies just under the card.
constexpr float kMarkBelow = 0.40f;

}  // namespace

// While the menu is open, the state saved beneath it decides: MENU_SELECT over GAME_OUTSELECT
// still counts as this player's turn.
bool TableHud::MyTurn(std::int32_t state, std::int32_t stateSave) {
  switch (state == T::MENU_SELECT ? stateSave : state) {
    case T::GAME_CHANGE:
    case T::GAME_PICKSELECT:
    case T::GAME_OUTSELECT:
    case T::GAME_OPPORTUNITY:
    case T::GAME_OUT_SELECT:
    case T::GAME_TING_SELECT:
    case T::GAME_TING_OUTCARD:
    case T::GAME_MAGIC0:
    case T::GAME_MAGIC1:
    case T::GAME_PONG_OUT_SELECT:
      return true;
    default:
      return false;
  }
}

void TableHud::Refresh(const TableTurn& turn, const TableLayout& layout) {
  const bool dealing = turn.State == T::ANI_CARDDEAL;
  const bool over =
      turn.State == T::GAME_SHOWENDTEXT || turn.State == T::GAME_END || turn.State == T::GAME_EXIT;
  // Once the hand is over the result word and the tally have the screen.
  for (SceneObject* o : {parts_.names, parts_.wall, parts_.stake}) Show(o, !over);
  Write(parts_.names, "對手\n你：" + GameDataManager::g_NickName);
  Write(parts_.turn, MyTurn(turn.State, turn.stateSave) ? kMyTurn : kTheirTurn);
  Show(parts_.turn, !dealing && !over);
  Write(parts_.wall, "牌山 " + std::to_string(turn.WallLeft()));
  const bool big = GameDataManager::g_OddsBigMode;
  Write(parts_.stake, std::string("底注 ") +
                          std::to_string(big ? GameDataManager::g_bigBet : GameDataManager::g_bet) +
                          (big ? " 金幣" : ""));
  MarkLastDiscard(turn, layout);
}

void TableHud::MarkLastDiscard(const TableTurn& turn, const TableLayout& layout) {
  // The side whose pool grew last holds the last discard; a claimed card takes the mark away.
  for (int side = 0; side < 2; ++side) {
    const std::uint8_t now = turn.m_Player[static_cast<std::size_t>(side)].PoolAddidx;
    // A count going from 4 to 5 on side 1 moves the mark there. If both pools grew since the last
    // call, side 1 wins because it is checked second.
    if (now > pools_[side]) lastSide_ = side;
    if (now < pools_[side] && lastSide_ == side) lastSide_ = -1;
    pools_[side] = now;
  }
  const CardObj* card = nullptr;
  if (lastSide_ >= 0) {
    const std::span<CardObj* const> sea = lastSide_ == 0 ? layout.SeaCard() : layout.SeaECard();
    // The count is one past the last card: 5 means index 4. An empty pool or a count beyond the 20
    // objects gives no card, and the mark is hidden.
    const std::size_t i = pools_[lastSide_];
    if (i >= 1 && i <= sea.size()) card = sea[i - 1];
  }
  // The whole parent chain is tested, so the mark also goes when the card is hidden through a
  // parent.
  const bool shown = card != nullptr && card->object().activeInHierarchy();
  Show(parts_.lastDiscard, shown);
  if (shown && parts_.lastDiscard != nullptr) {
    const Vector3 at = card->object().position();
    parts_.lastDiscard->SetPosition({at.x, at.y - kMarkBelow, at.z - 0.5f});
  }
}

void TableHud::OnCloned(const CloneMap& map) {
  for (SceneObject** o :
       {&parts_.names, &parts_.turn, &parts_.wall, &parts_.stake, &parts_.lastDiscard}) {
    *o = map.Map(*o);
  }
}

}  // namespace mj
