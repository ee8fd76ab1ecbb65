#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "protocol/HandWall.h"

namespace mj {

class SceneObject;
class TableLayout;
struct TableTurn;

// What the table tells a player beside the cards: the two players, whose turn it is, the cards
// left in the wall, the stake, and a mark under the last card discarded. Refreshed by the table
// controller every frame from the hand's state; it decides nothing.
class TableHud : public Cloneable<TableHud> {
 public:
  struct Parts {
    SceneObject* names = nullptr;  // "對手" over "你：<nickname>"
    SceneObject* turn = nullptr;
    SceneObject* wall = nullptr;
    SceneObject* stake = nullptr;
    SceneObject* lastDiscard = nullptr;  // the mark
  };
  static constexpr const char* kMyTurn = "輪到你";
  static constexpr const char* kTheirTurn = "等待對手";

  TableHud() = default;
  explicit TableHud(const Parts& parts) : parts_(parts) {}

  void Refresh(const TableTurn& turn, const TableLayout& layout);
  // Whether the state is one in which the table waits for this player.
  static bool MyTurn(std::int32_t state, std::int32_t stateSave);

  void OnCloned(const CloneMap& map) override;

 private:
  void MarkLastDiscard(const TableTurn& turn, const TableLayout& layout);

  Parts parts_;
  std::uint8_t pools_[2] = {0, 0};
  int lastSide_ = -1;  // whose discard the mark is under; -1 none
};

}  // namespace mj
