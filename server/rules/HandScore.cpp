/*
 * Adds up a winning hand's score and writes it into the end-of-hand data. A single limit entry
 * makes the total the cap, whatever the patterns add up to; otherwise their han are summed and
 * capped. Tier and FillEnd both take their value from Total, so they agree on it.
 */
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

void HandScore::FillEnd(EndMJ13Data& end, std::uint8_t winner) const {
  // Entries beyond the arrays' size are left out of the lists, counts and bit masks, while Total
  // still includes them.
  const std::size_t patternCount = std::min(patterns.size(), end.HUStringID.size());
  const std::size_t limitCount = std::min(limits.size(), end.HU2StringID.size());
  end.HUStringID.fill(0);
  end.HUTi.fill(0);
  end.HU2StringID.fill(0);
  EndMJ13Data::Player& player = end.Data[winner & 1];
  // The masks are built with |= below, so they must start from zero.
  player.HUType = 0;
  player.HU2Type = 0;
  player.TreasureTi = 0;
  for (std::size_t i = 0; i < patternCount; ++i) {
    end.HUStringID[i] = patterns[i].id;
    end.HUTi[i] = patterns[i].han;
    // Each id sets the bit of its own number: id 3 adds 8.
    player.HUType |= 1u << patterns[i].id;
    if (patterns[i].id == kTreasure) player.TreasureTi = patterns[i].han;
  }
  for (std::size_t i = 0; i < limitCount; ++i) {
    end.HU2StringID[i] = limits[i];
    player.HU2Type |= 1u << limits[i];
  }
  end.HuCount = static_cast<std::uint8_t>(patternCount);
  end.Hu2Count = static_cast<std::uint8_t>(limitCount);
  player.TiCount = static_cast<std::uint8_t>(Total());
}

}  // namespace mj::server
