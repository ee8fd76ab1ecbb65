#include "protocol/LizhMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<LizhMJ13Data> LizhMJ13Data::ToData(const ParameterTable& table) {
  LizhMJ13Data d;
  if (!RecordCodec::Read(table, 0, d.pid) || !RecordCodec::Read(table, 1, d.RightCard) ||
      !RecordCodec::Read(table, 2, d.TingList) || !RecordCodec::Read(table, 3, d.cardFlg)) {
    return std::nullopt;
  }
  if (d.cardFlg && (!RecordCodec::ReadNested(table, 4, d.CData[0]) ||
                    !RecordCodec::ReadNested(table, 5, d.CData[1]))) {
    return std::nullopt;
  }
  return d;
}

}  // namespace mj
