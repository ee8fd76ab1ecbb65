#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "protocol/CheckMJ13Data.h"
#include "protocol/TableRecordHandler.h"
#include "server/rules/Hand.h"
#include "server/table/SeatBot.h"
#include "server/table/TableSeat.h"
#include "wire/ParameterTable.h"

namespace mj::server {

// A player with no connection: it reads the table messages a client would get and answers
// with the operations a client would send, so the table cannot tell it from a person. It
// keeps the discard that leaves the lowest shanten and the most useful cards, claims only
// what lowers shanten, declares ready and wins whenever it may.
class TableBot : public SeatBot, private TableRecordHandler {
 public:
  static SeatBot::Factory Factory();

  ParameterTable Hello() override;
  std::vector<ParameterTable> OnMessage(const ParameterTable& event) override;

  const TableSeat& view() const { return me_; }

 private:
  void OnStart(const StartMJ13Data& start, const ParameterTable& record) override;
  void OnChange(const ChangeMJ13Data& change) override;
  void OnCheck(const CheckMJ13Data& c) override;
  void OnMagic(const MagicMJ13Data& magic) override;
  void OnOpportunity(const OpportunityMJ13Data& offer) override;
  void OnLizh(const LizhMJ13Data& lizh) override;
  void OnDonden(const DondenMJ13Data& d) override;
  void OnSelect(const SelectMJ13Data& sel) override;
  void OnTips(const TipsMJ13Data& tips) override;
  ParameterTable OwnTurn(const CheckMJ13Data& c);
  ParameterTable Claim(const CheckMJ13Data& c);
  // The discard from the concealed cards (with the drawn card) that leaves the best hand.
  std::uint8_t BestDiscard(const TableSeat& seat, int* shantenAfter) const;
  // Counts by kind index: this is most of a bot's thinking, so it works on plain copies.
  int Useful(std::array<std::uint8_t, 34> counts, int melds, int shanten) const;
  void Seen(std::uint8_t card);

  std::vector<ParameterTable> answers_;  // to the record being read
  TableSeat me_;
  std::array<std::uint8_t, 34> seen_{};  // copies seen on the table besides the own hand
  bool dondenBetter_ = false;
  TableSeat them_;
  bool themKnown_ = false;
};

}  // namespace mj::server
