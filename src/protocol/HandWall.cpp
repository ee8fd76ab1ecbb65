/*
 * Builds a hand's dealer, dice and shuffled wall from a random stream, repeatably for a given
 * seed.
 */
#include "protocol/HandWall.h"

#include <algorithm>
#include <vector>

namespace mj {

HandWall HandWall::Draw(SeedRandom& random) {
  HandWall wall;
  // The order of draws is part of the result: moving one changes the wall a seed gives.
  wall.dealer = static_cast<int>(random.Uniform(2));
  wall.dice[0] = static_cast<std::uint8_t>(random.Uniform(6) + 1);
  wall.dice[1] = static_cast<std::uint8_t>(random.Uniform(6) + 1);
  std::vector<std::uint8_t> cards;
  cards.reserve(kCards);
  // Index 9, for example, adds four cards of code 11.
  for (int i = 0; i < Card::kKinds; ++i) cards.insert(cards.end(), Card::kCopies, Card::Code(i));
  random.Shuffle(cards);
  std::copy(cards.begin(), cards.end(), wall.cards.begin());
  return wall;
}

HandWall HandWall::FromSeed(const SeedRandom::Seed& seed) {
  SeedRandom random(seed);
  return Draw(random);
}

}  // namespace mj
