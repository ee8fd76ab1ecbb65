/*
 * Works out total and tier from the two lists on each call, storing neither.
 */
#include "server/rules/HandScore.h"

#include <algorithm>
#include <cstddef>

#include "rules/Tiers.h"

namespace mj::server {

std::int32_t HandScore::Total() const {
  std::int64_t sum = 0;
  for (const Pattern& pattern : patterns) sum += pattern.han;
  // With a limit the pattern list is empty and sum is 0, so the flag alone yields 13.
  return Tiers::HanTotal(sum, !limits.empty());
}

std::uint8_t HandScore::Tier() const { return Tiers::Of(Total()); }

bool HandScore::Has(std::uint8_t id) const {
  return std::any_of(patterns.begin(), patterns.end(),
                     [id](const Pattern& pattern) { return pattern.id == id; });
}

bool HandScore::HasLimit(std::uint8_t id) const {
  return std::find(limits.begin(), limits.end(), id) != limits.end();
}

}  // namespace mj::server
