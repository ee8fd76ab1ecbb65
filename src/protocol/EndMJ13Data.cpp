#include "protocol/EndMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<EndMJ13Data::Player> EndMJ13Data::Player::ToData(const ParameterTable& table) {
  using C = RecordCodec;
  Player p;
  if (!C::Read(table, 0, p.HandCards) || !C::Read(table, 1, p.PickCard) ||
      !C::Read(table, 2, p.EPGCards) || !C::Read(table, 3, p.EPGList) ||
      !C::Read(table, 4, p.TiCount) || !C::Read(table, 5, p.TreasureTi) ||
      !C::ReadBits(table, 6, p.HUType) || !C::ReadBits(table, 7, p.HU2Type)) {
    return std::nullopt;
  }
  return p;
}

std::optional<EndMJ13Data> EndMJ13Data::ToData(const ParameterTable& table) {
  using C = RecordCodec;
  EndMJ13Data d;
  if (!C::Read(table, 0, d.HuPlayerID) || !C::ReadNested(table, 1, d.Data[0]) ||
      !C::ReadNested(table, 2, d.Data[1]) || !C::Read(table, 3, d.HU2StringID) ||
      !C::Read(table, 4, d.HUStringID) || !C::Read(table, 5, d.HUTi) ||
      !C::Read(table, 6, d.Hu2Count) || !C::Read(table, 7, d.HuCount) ||
      !C::Read(table, 8, d.HuPick) || !C::Read(table, 9, d.Right) ||
      !C::Read(table, 10, d.LRight)) {
    return std::nullopt;
  }
  return d;
}

}  // namespace mj
