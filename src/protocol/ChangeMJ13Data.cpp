#include "protocol/ChangeMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<ChangeMJ13Data> ChangeMJ13Data::ToData(const ParameterTable& table) {
  ChangeMJ13Data d;
  if (!RecordCodec::Read(table, 0, d.pid) || !RecordCodec::Read(table, 1, d.pos_card)) {
    return std::nullopt;
  }
  return d;
}

ParameterTable ChangeMJ13Data::ToDictionary() const {
  ParameterTable t;
  t.Reserve(2);
  t.Set(0, pid);
  t.Set(1, RecordCodec::Bytes(pos_card));
  return t;
}

}  // namespace mj
