#pragma once

#include <array>
#include <cstdint>

#include "protocol/MJ13CardData.h"
#include "server/table/TableSeat.h"

namespace mj::server {

// What each seat may see of the table: its own cards in full; of the other seat the melds and
// discards, its hand and drawn card face down until a ready mark opens both hands. Every
// record the table sends takes the other seat's cards from here.
class TableView {
 public:
  // A hidden card of the opponent: records show it face down by this code.
  static constexpr std::uint8_t kHiddenCard = 37;

  TableView(const std::array<TableSeat, 2>& seats, bool opened) : seats_(seats), opened_(opened) {}

  // A card of `owner`'s hand or draw as `viewer` sees it (0, no card, stays 0).
  std::uint8_t Card(int viewer, int owner, std::uint8_t card) const;
  // `owner`'s six card fields as `viewer` sees them.
  MJ13CardData Cards(int viewer, int owner) const;

 private:
  const std::array<TableSeat, 2>& seats_;
  bool opened_;
};

}  // namespace mj::server
