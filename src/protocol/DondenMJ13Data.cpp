#include "protocol/DondenMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<DondenMJ13Data::Player> DondenMJ13Data::Player::ToData(const ParameterTable& table) {
  using C = RecordCodec;
  Player p;
  if (!C::Read(table, 0, p.HandCards) || !C::Read(table, 1, p.PickCard) ||
      !C::Read(table, 2, p.EPGCards) || !C::Read(table, 3, p.EPGList) ||
      !C::Read(table, 4, p.TingMarkFlg) || !C::Read(table, 5, p.EPGCardid) ||
      !C::Read(table, 6, p.EPGListid) || !C::Read(table, 7, p.PoolCards) ||
      !C::Read(table, 8, p.PoolAddidx)) {
    return std::nullopt;
  }
  return p;
}

std::optional<DondenMJ13Data> DondenMJ13Data::ToData(const ParameterTable& table) {
  DondenMJ13Data d;
  if (!RecordCodec::ReadNested(table, 0, d.Data[0]) ||
      !RecordCodec::ReadNested(table, 1, d.Data[1])) {
    return std::nullopt;
  }
  return d;
}

}  // namespace mj
