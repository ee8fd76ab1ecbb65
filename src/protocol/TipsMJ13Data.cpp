/*
 * Turns a draw or discard table into a record through the shared RecordCodec.
 */
#include "protocol/TipsMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<TipsMJ13Data> TipsMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<TipsMJ13Data>(table);
}

}  // namespace mj
