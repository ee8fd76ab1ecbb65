/*
 * Writes a scored win into the end record and later adds the sum that the settlement moved.
 * FillScore works on the typed struct, while SetPaid works on an event that is already a parameter
 * table. The two share no state.
 */
#include "server/table/EndRecord.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "protocol/MJ13Message.h"
#include "rules/Patterns.h"

namespace mj::server {

void EndRecord::FillScore(const HandScore& score, EndMJ13Data& end, std::uint8_t winner) {
  // Entries beyond the arrays' fixed room are dropped and the counts follow what was written, but
  // TiCount still takes the full total.
  const std::size_t patternCount = std::min(score.patterns.size(), end.HUStringID.size());
  const std::size_t limitCount = std::min(score.limits.size(), end.HU2StringID.size());
  end.HUStringID.fill(0);
  end.HUTi.fill(0);
  end.HU2StringID.fill(0);
  EndMJ13Data::Player& player = end.Data[winner & 1];
  player.HUType = 0;
  player.HU2Type = 0;
  player.TreasureTi = 0;
  for (std::size_t i = 0; i < patternCount; ++i) {
    end.HUStringID[i] = score.patterns[i].id;
    end.HUTi[i] = score.patterns[i].han;
    // Ids 2 and 5 give 4 | 32 = 36; an id must stay below 32 for the shift to be defined.
    player.HUType |= 1u << score.patterns[i].id;
    if (score.patterns[i].id == Patterns::kTreasure) player.TreasureTi = score.patterns[i].han;
  }
  for (std::size_t i = 0; i < limitCount; ++i) {
    end.HU2StringID[i] = score.limits[i];
    player.HU2Type |= 1u << score.limits[i];
  }
  end.HuCount = static_cast<std::uint8_t>(patternCount);
  end.Hu2Count = static_cast<std::uint8_t>(limitCount);
  player.TiCount = static_cast<std::uint8_t>(score.Total());
}

bool EndRecord::SetPaid(ParameterTable& event, std::int64_t paid) {
  const auto opened = MJ13Message::Open(event);
  if (!opened || opened->code != static_cast<std::uint8_t>(ServerMJ13Code::END)) return false;
  // A table hands out its values for reading only: the record is copied, set and put back.
  ParameterTable filled = *opened->record;
  EndMJ13Data::WritePaid(filled, paid);
  event.Set(1, NestedTable(std::move(filled)));
  return true;
}

}  // namespace mj::server
