#include "protocol/StartMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<StartMJ13Data> StartMJ13Data::ToData(const ParameterTable& table) {
  StartMJ13Data d;
  if (!RecordCodec::Read(table, 0, d.Dice)) return std::nullopt;
  const ParameterTable* hand = table.Find<ParameterTable>(1);
  if (hand == nullptr) return std::nullopt;
  for (std::uint8_t k = 0; k < 13; ++k) {
    if (!RecordCodec::Read(*hand, k, d.HandCards[0][k])) return std::nullopt;
  }
  if (!RecordCodec::Read(table, 2, d.RightCard)) return std::nullopt;
  return d;
}

}  // namespace mj
