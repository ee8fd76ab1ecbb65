#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/HandWall.h"

namespace mj::test {

// A wall whose dealer is dealt 123m 456m 789m 123p 5p, ready at once on 5p; the other three 5p
// lie face down in the lower indicators, so no draw completes the hand and it goes on through
// the magic choice to the last opportunity.
inline HandWall ReadyDealerWall(int dealer) {
  const std::vector<std::uint8_t> dealt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15};
  HandWall wall;
  wall.dealer = dealer;
  std::array<int, 38> left{};
  for (int c = 1; c <= 37; ++c) left[static_cast<std::size_t>(c)] = c % 10 == 0 ? 0 : 4;
  for (std::uint8_t c : dealt) --left[c];
  left[15] = 0;
  std::vector<std::uint8_t> rest;
  for (int c = 37; c >= 1; --c) rest.insert(rest.end(), static_cast<std::size_t>(left[c]), c);
  std::copy(dealt.begin(), dealt.end(), wall.cards.begin() + HandWall::kDealerHand);
  auto from = rest.begin();
  for (std::size_t i = 0; i < HandWall::kCards; ++i) {
    if (i >= HandWall::kDealerHand && i < HandWall::kOtherHand) continue;
    wall.cards[i] = i >= 6 && i <= 8 ? 15 : *from++;
  }
  return wall;
}

}  // namespace mj::test
