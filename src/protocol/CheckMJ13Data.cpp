#include "protocol/CheckMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<CheckMJ13Data> CheckMJ13Data::ToData(const ParameterTable& table) {
  using C = RecordCodec;
  CheckMJ13Data d;
  if (!C::Read(table, 0, d.pid) || !C::Read(table, 1, d.PickCard) ||
      !C::Read(table, 2, d.OutCard) || !C::Read(table, 3, d.GangCount) ||
      !C::Read(table, 4, d.GangValue) || !C::Read(table, 5, d.GangKind) ||
      !C::Read(table, 6, d.MGang) || !C::Read(table, 7, d.SeaGangFlg) ||
      !C::Read(table, 8, d.TingSelectPos) || !C::Read(table, 9, d.TingSelectCnt) ||
      !C::Read(table, 10, d.canHu) || !C::Read(table, 11, d.EatCount) ||
      !C::Read(table, 12, d.EatValue) || !C::Read(table, 13, d.EAT_TIPList) ||
      !C::Read(table, 14, d.PongValue)) {
    return std::nullopt;
  }
  return d;
}

}  // namespace mj
