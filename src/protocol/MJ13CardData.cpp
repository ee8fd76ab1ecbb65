#include "protocol/MJ13CardData.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<MJ13CardData> MJ13CardData::ToData(const ParameterTable& table) {
  MJ13CardData d;
  if (!RecordCodec::Read(table, 0, d.HandCards) || !RecordCodec::Read(table, 1, d.PickCard) ||
      !RecordCodec::Read(table, 2, d.EPGCards) || !RecordCodec::Read(table, 3, d.EPGList) ||
      !RecordCodec::Read(table, 4, d.EPGCardid) || !RecordCodec::Read(table, 5, d.EPGListid)) {
    return std::nullopt;
  }
  return d;
}

ParameterTable MJ13CardData::ToDictionary() const {
  ParameterTable t;
  t.Reserve(6);
  t.Set(0, RecordCodec::Bytes(HandCards));
  t.Set(1, PickCard);
  t.Set(2, RecordCodec::Bytes(EPGCards));
  t.Set(3, RecordCodec::Bytes(EPGList));
  t.Set(4, EPGCardid);
  t.Set(5, EPGListid);
  return t;
}

}  // namespace mj
