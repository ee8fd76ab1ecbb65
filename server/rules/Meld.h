#pragma once

#include <cstdint>

#include "rules/PackedMelds.h"

namespace mj::server {

// A set laid down during the hand. The kinds are the hand model's packed meld kinds.
enum class MeldKind : std::uint8_t {
  Chow = PackedMelds::CHOW,
  Pong = PackedMelds::PONG,
  ConcealedKong = PackedMelds::CONCEALED_KONG,
  ExposedKong = PackedMelds::EXPOSED_KONG,  // on a discard, or added to an own pong
};

struct Meld {
  MeldKind kind = MeldKind::Pong;
  std::uint8_t card = 0;  // a chow's lowest card; the card of a pong or kong

  bool IsKong() const { return kind == MeldKind::ConcealedKong || kind == MeldKind::ExposedKong; }
  // Taken from the other player (a concealed kong keeps the hand closed).
  bool IsClaimed() const { return kind != MeldKind::ConcealedKong; }
  bool operator==(const Meld&) const = default;
};

}  // namespace mj::server
