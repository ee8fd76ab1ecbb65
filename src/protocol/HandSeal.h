#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "protocol/SeedRandom.h"
#include "wire/ParameterTable.h"

namespace mj {

// The seal on a hand's wall. The deal record (code 2) carries under key 3 the SHA-256 of the
// hand's 32-byte seed; the end record (code 7) reveals the seed under key 11. Both keys are
// byte arrays of 32. The seed makes the wall as HandWall lays it out. A client that does not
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
