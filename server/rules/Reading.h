#pragma once

#include <array>
#include <cstdint>

#include "server/rules/Meld.h"

namespace mj::server {

// One way of reading a complete hand: its shape and, for four sets and a pair, which sets.
struct Reading {
  enum class Shape : std::uint8_t { Sets, SevenPairs, ThirteenOrphans, ThirteenUnrelated };
  struct Set {
    MeldKind kind = MeldKind::Pong;  // a concealed set is Chow or Pong
    std::uint8_t card = 0;           // a chow's lowest card
    bool fromMeld = false;           // laid down before the win
    bool IsPongOrKong() const { return kind != MeldKind::Chow; }
    bool IsKong() const { return kind == MeldKind::ConcealedKong || kind == MeldKind::ExposedKong; }
    bool operator==(const Set&) const = default;
  };

  Shape shape = Shape::Sets;
  std::array<Set, 4> sets{};  // Sets only: melds first, then the concealed sets ascending
  std::uint8_t pair = 0;      // Sets: the pair; ThirteenOrphans, ThirteenUnrelated: the pair

  bool operator==(const Reading&) const = default;
};

}  // namespace mj::server
