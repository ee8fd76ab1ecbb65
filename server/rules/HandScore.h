#pragma once

#include <cstdint>
#include <vector>

namespace mj::server {

// The scored patterns of a win and its total, in the shape of the end record. The numbers and
// han are the catalogue's (rules/Patterns.h), the total and tier Tiers'.
struct HandScore {
  struct Pattern {
    std::uint8_t id = 0;   // an ordinary pattern number 0..31
    std::uint8_t han = 0;  // its han; the treasure's is the number of cards it scores
    bool operator==(const Pattern&) const = default;
  };

  // Ordinary patterns by number, with the treasure (if any) last. Empty when a limit scored:
  // a limit makes the hand 13 whatever else it holds.
  std::vector<Pattern> patterns;
  std::vector<std::uint8_t> limits;  // limit pattern numbers 0..19, ascending

  // 13 with any limit, else the sum of the han capped at 13 (Tiers::HanTotal): the end
  // record's TiCount.
  std::int32_t Total() const;
  // The reward tier 0..7 of Total().
  std::uint8_t Tier() const;
  bool Has(std::uint8_t id) const;
  bool HasLimit(std::uint8_t id) const;

  bool operator==(const HandScore&) const = default;
};

}  // namespace mj::server
