#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "protocol/HandSeal.h"

namespace mj {
namespace {

struct Dealt {
  SeedRandom::Seed seed{};
  std::array<std::uint8_t, 13> dealer{};
  std::array<std::uint8_t, 13> other{};
  std::uint8_t right = 0;
};

// The wall as the documented generator lays it out, built here independently.
Dealt Deal(std::uint8_t n) {
  Dealt d;
  d.seed[0] = n;
  d.seed[31] = 0x77;
  SeedRandom random(d.seed);
  random.Uniform(2);
  random.Uniform(6);
  random.Uniform(6);
  std::vector<std::uint8_t> wall;
  for (int suit = 0; suit < 4; ++suit) {
    for (int k = 1; k <= (suit < 3 ? 9 : 7); ++k) {
      wall.insert(wall.end(), 4, static_cast<std::uint8_t>(10 * suit + k));
    }
  }
  random.Shuffle(wall);
  std::copy_n(wall.begin() + 14, 13, d.dealer.begin());
  std::copy_n(wall.begin() + 27, 13, d.other.begin());
  d.right = wall[0];
  return d;
}

TEST(HandSeal, TheRevealedSeedMustKeepTheCommitmentAndRebuildTheDeal) {
  const Dealt d = Deal(5);
  const SeedRandom::Seed commitment = SeedRandom::Commitment(d.seed);
  EXPECT_TRUE(HandSeal::Fair(commitment, d.seed, d.dealer, d.right));
  EXPECT_TRUE(HandSeal::Fair(commitment, d.seed, d.other, d.right));

  SeedRandom::Seed tampered = d.seed;
  tampered[7] ^= 0x10;
  EXPECT_FALSE(HandSeal::Fair(commitment, tampered, d.dealer, d.right));
  // A seed that keeps a commitment made for it but dealt other cards than it makes.
  const Dealt other = Deal(6);
  EXPECT_FALSE(HandSeal::Fair(SeedRandom::Commitment(other.seed), other.seed, d.dealer, d.right));
  auto swapped = d.dealer;
  swapped[0] = swapped[0] == 1 ? 2 : 1;
  EXPECT_FALSE(HandSeal::Fair(commitment, d.seed, swapped, d.right));
  EXPECT_FALSE(HandSeal::Fair(commitment, d.seed, d.dealer, d.right == 1 ? 2 : 1));
}

TEST(HandSeal, ReadsOnlyThirtyTwoBytesUnderTheKey) {
  ParameterTable record;
  EXPECT_FALSE(HandSeal::Read(record, HandSeal::kSeedKey));
  record.Set(HandSeal::kSeedKey, std::vector<std::uint8_t>(31, 1));
  EXPECT_FALSE(HandSeal::Read(record, HandSeal::kSeedKey));
  record.Set(HandSeal::kSeedKey, std::string(32, 'x'));
  EXPECT_FALSE(HandSeal::Read(record, HandSeal::kSeedKey));
  record.Set(HandSeal::kSeedKey, std::vector<std::uint8_t>(32, 9));
  const auto seed = HandSeal::Read(record, HandSeal::kSeedKey);
  ASSERT_TRUE(seed);
  EXPECT_EQ((*seed)[31], 9);
}

// The generator is a fixed function of the seed: these values pin it, so a change to it (which
// would make every logged hand replay differently) cannot pass unnoticed.
TEST(SeedRandom, IsAFixedFunctionOfTheSeedAndStaysInRange) {
  SeedRandom pinned(SeedRandom::Seed{});
  for (std::uint32_t expected : {633u, 104u, 637u, 166u, 928u, 271u, 494u, 51u}) {
    EXPECT_EQ(pinned.Uniform(1000), expected);
  }
  SeedRandom a(SeedRandom::Seed{});
  SeedRandom b(SeedRandom::Seed{});
  for (int i = 0; i < 2000; ++i) {  // past the first block of the stream
    const auto n = static_cast<std::uint32_t>(i % 50 + 1);
    const std::uint32_t x = a.Uniform(n);
    EXPECT_LT(x, n);
    EXPECT_EQ(x, b.Uniform(n));
  }
}

}  // namespace
}  // namespace mj
