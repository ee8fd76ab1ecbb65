#pragma once

#include <cstdint>

namespace mj::server {

// A set laid down during the hand. The kinds are the hand model's meld kinds.
enum class MeldKind : std::uint8_t {
  Chow = 1,
  Pong = 2,
  ConcealedKong = 3,
  ExposedKong = 4,  // on a discard, or added to an own pong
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
