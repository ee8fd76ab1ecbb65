#pragma once

#include <cstdint>

#include "wire/ParameterTable.h"

namespace mj {

class CardAnimate;
class ITableScene;
class TableLayout;
struct TableTurn;

// Applies one queued table message from the server to the hand: the hand models, the cards on
// the table, the overlays it opens and the state the controller goes on in. Main thread only.
class TableMessages {
 public:
  TableMessages(TableTurn& turn, TableLayout& layout, ITableScene& scene, CardAnimate& cardAni)
      : turn_(turn), layout_(layout), scene_(scene), cardAni_(cardAni) {}

  // A message that does not decode, carries an index beyond the table, or comes while the hand
  // is not waiting for the server, is dropped with one log line. Unknown codes are ignored.
  void doRecv(std::uint8_t code, const ParameterTable& table);

 private:
  bool Deal(const ParameterTable& table);
  bool Exchange(const ParameterTable& table);
  bool Check(const ParameterTable& table);
  bool Magic(const ParameterTable& table);
  bool Opportunity(const ParameterTable& table);
  bool End(const ParameterTable& table);
  bool Ready(const ParameterTable& table);
  bool Donden(const ParameterTable& table);
  bool OpponentMeld(const ParameterTable& table);
  bool OpponentTips(const ParameterTable& table);
  // The opponent's hand and melds face up while either player is ready, else as closed backs.
  void RedrawOpponent();

  TableTurn& turn_;
  TableLayout& layout_;
  ITableScene& scene_;
  CardAnimate& cardAni_;
};

}  // namespace mj
