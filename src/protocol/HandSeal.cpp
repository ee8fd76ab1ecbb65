/*
 * Reads seeds and commitments from records and checks a finished hand by rebuilding its wall from
 * the revealed seed.
 */
#include "protocol/HandSeal.h"

#include <algorithm>
#include <vector>

#include "protocol/HandWall.h"

namespace mj {

std::optional<SeedRandom::Seed> HandSeal::Read(const ParameterTable& record, std::uint8_t key) {
  const auto* bytes = record.Find<std::vector<std::uint8_t>>(key);
  // The length is checked before the copy, which would otherwise overrun the fixed-size seed.
  if (bytes == nullptr || bytes->size() != 32) return std::nullopt;
  SeedRandom::Seed out{};
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return out;
}

bool HandSeal::Fair(const SeedRandom::Seed& commitment, const SeedRandom::Seed& seed,
                    const std::array<std::uint8_t, 13>& dealt, std::uint8_t rightCard) {
  if (SeedRandom::Commitment(seed) != commitment) return false;
  const std::array<std::uint8_t, HandWall::kCards> wall = HandWall::FromSeed(seed).cards;
  if (wall[0] != rightCard) return false;
  std::array<std::uint8_t, 13> mine = dealt;
  // Both sides are sorted so that the order of the hand does not matter, while duplicate cards
  // still count.
  std::sort(mine.begin(), mine.end());
  // The seat is not passed in, so places 14-26 and 27-39 are both tried.
  for (std::size_t from : {HandWall::kDealerHand, HandWall::kOtherHand}) {
    std::array<std::uint8_t, 13> seat{};
    std::copy_n(wall.begin() + static_cast<std::ptrdiff_t>(from), 13, seat.begin());
    std::sort(seat.begin(), seat.end());
    if (seat == mine) return true;
  }
  return false;
}

}  // namespace mj
