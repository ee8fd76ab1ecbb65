#include "protocol/TipsMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<TipsMJ13Data> TipsMJ13Data::ToData(const ParameterTable& table) {
  TipsMJ13Data d;
  if (!RecordCodec::Read(table, 0, d.pid) || !RecordCodec::Read(table, 1, d.kind) ||
      !RecordCodec::Read(table, 2, d.card) || !RecordCodec::Read(table, 3, d.pos)) {
    return std::nullopt;
  }
  return d;
}

}  // namespace mj
