/*
 * Decodes the record from its parameter table by handing it to RecordCodec.
 */
#include "protocol/CheckMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<CheckMJ13Data> CheckMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<CheckMJ13Data>(table);
}

}  // namespace mj
