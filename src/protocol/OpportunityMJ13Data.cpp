#include "protocol/OpportunityMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<OpportunityMJ13Data> OpportunityMJ13Data::ToData(const ParameterTable& table) {
  OpportunityMJ13Data d;
  if (!RecordCodec::Read(table, 0, d.pid) || !RecordCodec::Read(table, 1, d.list) ||
      !RecordCodec::Read(table, 2, d.HuNO)) {
    return std::nullopt;
  }
  return d;
}

ParameterTable OpportunityMJ13Data::ToDictionary() const {
  ParameterTable t;
  t.Reserve(3);
  t.Set(0, pid);
  t.Set(1, RecordCodec::Bytes(list));
  t.Set(2, HuNO);
  return t;
}

}  // namespace mj
