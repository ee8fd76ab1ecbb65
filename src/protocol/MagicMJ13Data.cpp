#include "protocol/MagicMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<MagicMJ13Data> MagicMJ13Data::ToData(const ParameterTable& table) {
  MagicMJ13Data d;
  if (!RecordCodec::Read(table, 0, d.pid) || !RecordCodec::Read(table, 1, d.list) ||
      !RecordCodec::Read(table, 2, d.card)) {
    return std::nullopt;
  }
  return d;
}

ParameterTable MagicMJ13Data::ToDictionary() const {
  ParameterTable t;
  t.Reserve(3);
  t.Set(0, pid);
  t.Set(1, RecordCodec::Bools(list));
  t.Set(2, card);
  return t;
}

}  // namespace mj
