#pragma once

namespace mj {

class SnapshotMJ13Data;
class ITableScene;
class TableLayout;
struct TableTurn;

// Builds the table from a snapshot record (a seat coming back to a hand in play) the way a deal
// would, without its animation: both hand models, the cards, melds and pools, the treasure row,
// the ready marks, the donden button's count and the wall's count. The hand then waits for the
// server, whose next record is the offer open to this player, if any. Main thread only.
class TableSnapshot {
 public:
  TableSnapshot(TableTurn& turn, TableLayout& layout, ITableScene& scene)
      : turn_(turn), layout_(layout), scene_(scene) {}

  void Apply(const SnapshotMJ13Data& d);

 private:
  TableTurn& turn_;
  TableLayout& layout_;
  ITableScene& scene_;
};

}  // namespace mj
