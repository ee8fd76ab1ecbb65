/*
 * Decodes a hand's snapshot through RecordCodec; this type has no encoder beside it.
 */
#include "protocol/SnapshotMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<SnapshotMJ13Data> SnapshotMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<SnapshotMJ13Data>(table);
}

}  // namespace mj
