/*
 * Turns a deal's parameter table into a record through the shared RecordCodec.
 */
#include "protocol/StartMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<StartMJ13Data> StartMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<StartMJ13Data>(table);
}

}  // namespace mj
