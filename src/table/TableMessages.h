#pragma once

#include <cstdint>

#include "protocol/TableRecordHandler.h"
#include "wire/ParameterTable.h"

namespace mj {

class CardAnimate;
class ITableScene;
class TableLayout;
struct TableTurn;

// Applies one queued table message from the server to the hand: the hand models, the cards on
// the table, the overlays it opens and the state the controller goes on in. Main thread only.
class TableMessages : private TableRecordHandler {
 public:
  TableMessages(TableTurn& turn, TableLayout& layout, ITableScene& scene, CardAnimate& cardAni)
      : turn_(turn), layout_(layout), scene_(scene), cardAni_(cardAni) {}

  // A message that does not decode, carries an index beyond the table, or comes while the hand
  // is not waiting for the server, is dropped with one log line. Unknown codes are ignored.
  void doRecv(std::uint8_t code, const ParameterTable& table);

 private:
  void OnStart(const StartMJ13Data& d, const ParameterTable& record) override;
  void OnChange(const ChangeMJ13Data& d) override;
  void OnCheck(const CheckMJ13Data& d) override;
  void OnMagic(const MagicMJ13Data& d) override;
  void OnOpportunity(const OpportunityMJ13Data& d) override;
  void OnEnd(const EndMJ13Data& d, const ParameterTable& record) override;
  void OnLizh(const LizhMJ13Data& d) override;
  void OnDonden(const DondenMJ13Data& d) override;
  void OnSelect(const SelectMJ13Data& d) override;
  void OnTips(const TipsMJ13Data& d) override;
  void OnSnapshot(const SnapshotMJ13Data& d) override;
  static void Dropped(std::uint8_t code);
  // The opponent's hand and melds face up while either player is ready, else as closed backs.
  void RedrawOpponent();

  TableTurn& turn_;
  TableLayout& layout_;
  ITableScene& scene_;
  CardAnimate& cardAni_;
};

}  // namespace mj
