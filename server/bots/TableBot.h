#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "protocol/CheckMJ13Data.h"
#include "server/rules/Hand.h"
#include "server/table/SeatBot.h"
#include "server/table/TableSeat.h"
#include "wire/ParameterTable.h"

namespace mj::server {

// A player with no connection: it reads the table messages a client would get and answers
// with the operations a client would send, so the table cannot tell it from a person. It
// keeps the discard that leaves the lowest shanten and the most useful cards, claims only
// what lowers shanten, declares ready and wins whenever it may.
class TableBot : public SeatBot {
 public:
  static SeatBot::Factory Factory();

  ParameterTable Hello() override;
  std::vector<ParameterTable> OnMessage(const ParameterTable& event) override;

  const TableSeat& view() const { return me_; }

 private:
  std::vector<ParameterTable> OnCheck(const CheckMJ13Data& c);
  std::vector<ParameterTable> OwnTurn(const CheckMJ13Data& c);
  std::vector<ParameterTable> Claim(const CheckMJ13Data& c);
  // The discard from the concealed cards (with the drawn card) that leaves the best hand.
  std::uint8_t BestDiscard(const TableSeat& seat, int* shantenAfter) const;
  // Counts by kind index: this is most of a bot's thinking, so it works on plain copies.
  int Useful(std::array<std::uint8_t, 34> counts, int melds, int shanten) const;
  void Seen(std::uint8_t card);

  TableSeat me_;
  std::array<std::uint8_t, 34> seen_{};  // copies seen on the table besides the own hand
  bool dondenBetter_ = false;
  TableSeat them_;
  bool themKnown_ = false;
};

}  // namespace mj::server
