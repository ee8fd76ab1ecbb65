#pragma once

#include <array>
#include <cstdint>

#include "protocol/Card.h"
#include "protocol/SeedRandom.h"

namespace mj {

// What a hand is dealt from: the dealer, the dice and the 136 cards of the wall. A seed makes
// it with the first draws of its stream: the dealer (Uniform(2)), the dice (Uniform(6) + 1
// twice), then the cards in code order, four of each, shuffled. Wall places 0-4 are the upper
// treasure indicators, 5-9 the lower ones, 10-13 the kong replacements, 14-26 the dealer's
// cards, 27-39 the other player's, and the live wall is drawn from place 40 on.
struct HandWall {
  static constexpr std::size_t kCards = Card::kKinds * Card::kCopies;  // 136
  static constexpr std::size_t kDealerHand = 14;
  static constexpr std::size_t kOtherHand = 27;
  static constexpr std::size_t kLive = 40;
  // The live wall at the deal (96 cards), before the exchange and the first draw.
  static constexpr std::size_t kLiveCards = kCards - kLive;

  int dealer = 0;  // seat 0 or 1
  std::array<std::uint8_t, 2> dice{1, 1};
  std::array<std::uint8_t, kCards> cards{};

  // Continues `random` past the draws it takes, so the hand's later draws follow them.
  static HandWall Draw(SeedRandom& random);
  static HandWall FromSeed(const SeedRandom::Seed& seed);

  bool operator==(const HandWall&) const = default;
};

}  // namespace mj
