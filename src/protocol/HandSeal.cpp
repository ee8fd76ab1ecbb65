/*
 * Reads a seed or commitment from a record and checks a finished hand by replaying it. The hash
 * comparison comes first, then the seed repeats the draws and shuffle, and the resulting wall is
 * compared with what was seen.
 */
#include "protocol/HandSeal.h"

#include <algorithm>
#include <vector>

namespace mj {

std::optional<SeedRandom::Seed> HandSeal::Read(const ParameterTable& record, std::uint8_t key) {
  const auto* bytes = record.Find<std::vector<std::uint8_t>>(key);
  if (bytes == nullptr || bytes->size() != 32) return std::nullopt;
  SeedRandom::Seed out{};
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return out;
}

bool HandSeal::Fair(const SeedRandom::Seed& commitment, const SeedRandom::Seed& seed,
                    const std::array<std::uint8_t, 13>& dealt, std::uint8_t rightCard) {
  if (SeedRandom::Commitment(seed) != commitment) return false;
  SeedRandom random(seed);
  // The results are unused, but each draw moves the stream on; without all three the shuffle would
  // read other words and build another wall.
  random.Uniform(2);
  random.Uniform(6);
  random.Uniform(6);
  std::vector<std::uint8_t> wall;
  wall.reserve(136);
  for (int i = 0; i < 34; ++i) {
    // Index 8 gives 9, 9 gives 11 and 33 gives 37.
    const auto code = static_cast<std::uint8_t>(10 * (i / 9) + i % 9 + 1);
    wall.insert(wall.end(), 4, code);
  }
  random.Shuffle(wall);
  if (wall[0] != rightCard) return false;
  // Both hands are sorted copies, so order is ignored but repeated cards still count.
  std::array<std::uint8_t, 13> mine = dealt;
  std::sort(mine.begin(), mine.end());
  for (std::size_t from : {std::size_t{14}, std::size_t{27}}) {
    std::array<std::uint8_t, 13> seat{};
    std::copy_n(wall.begin() + static_cast<std::ptrdiff_t>(from), 13, seat.begin());
    std::sort(seat.begin(), seat.end());
    if (seat == mine) return true;
  }
  return false;
}

}  // namespace mj
