#include "server/rules/HandScore.h"

#include <algorithm>
#include <cstddef>

#include "rules/MJ_D.h"

namespace mj::server {

std::int32_t HandScore::Total() const {
  if (!limits.empty()) return kCap;
  std::int32_t sum = 0;
  for (const Pattern& pattern : patterns) sum += pattern.han;
  return std::min(sum, kCap);
}

std::uint8_t HandScore::Tier() const { return MJ_D::GetReward(Total()); }

bool HandScore::Has(std::uint8_t id) const {
  return std::any_of(patterns.begin(), patterns.end(),
                     [id](const Pattern& pattern) { return pattern.id == id; });
}

bool HandScore::HasLimit(std::uint8_t id) const {
  return std::find(limits.begin(), limits.end(), id) != limits.end();
}


}  // namespace mj::server
