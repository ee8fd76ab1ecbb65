#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "protocol/SeedRandom.h"
#include "wire/ParameterTable.h"

namespace mj {

// The seal on a hand's wall. The deal record (code 2) carries under key 3 the SHA-256 of the
// hand's 32-byte seed; the end record (code 7) reveals the seed under key 11. Both keys are
// byte arrays of 32. The wall is the 136 cards in code order (four of each) shuffled with
// SeedRandom after three draws (the dealer, Uniform(2); the dice, Uniform(6) + 1 twice);
// wall places 0-4 are the upper treasure indicators, 5-9 the lower ones, 10-13 the kong
// replacements, 14-26 the dealer's cards and 27-39 the other player's. A client that does not
// know the keys ignores them.
class HandSeal {
 public:
  static constexpr std::uint8_t kCommitmentKey = 3;  // in the deal record
  static constexpr std::uint8_t kSeedKey = 11;       // in the end record

  // The 32 bytes under the key; empty when absent or of another type or length.
  static std::optional<SeedRandom::Seed> Read(const ParameterTable& record, std::uint8_t key);

  // The seed matches the commitment, and the wall it makes deals exactly these 13 cards (to
  // either seat) and turns up this first treasure indicator.
  static bool Fair(const SeedRandom::Seed& commitment, const SeedRandom::Seed& seed,
                   const std::array<std::uint8_t, 13>& dealt, std::uint8_t rightCard);
};

}  // namespace mj
