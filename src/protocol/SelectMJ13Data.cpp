#include "protocol/SelectMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<SelectMJ13Data> SelectMJ13Data::ToData(const ParameterTable& table) {
  SelectMJ13Data d;
  if (!RecordCodec::Read(table, 0, d.pid) || !RecordCodec::Read(table, 1, d.Action) ||
      !RecordCodec::Read(table, 2, d.SelectParameter) ||
      !RecordCodec::ReadNested(table, 3, d.CData)) {
    return std::nullopt;
  }
  return d;
}

ParameterTable SelectMJ13Data::ToDictionary() const {
  ParameterTable t;
  t.Reserve(4);
  t.Set(0, pid);
  t.Set(1, Action);
  t.Set(2, RecordCodec::Bytes(SelectParameter));
  t.Set(3, NestedTable(CData.ToDictionary()));
  return t;
}

}  // namespace mj
