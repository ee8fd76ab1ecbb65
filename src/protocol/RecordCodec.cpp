/*
 * Looks up single values by key and exact type; on a miss the result is false and the output keeps
 * its old value.
 */
#include "protocol/RecordCodec.h"

namespace mj {

bool RecordCodec::Read(const ParameterTable& table, Key key, std::uint8_t& out) {
  const auto* value = table.Find<std::uint8_t>(key);
  if (value == nullptr) return false;
  out = *value;
  return true;
}

bool RecordCodec::Read(const ParameterTable& table, Key key, bool& out) {
  const auto* value = table.Find<bool>(key);
  if (value == nullptr) return false;
  out = *value;
  return true;
}

bool RecordCodec::ReadBits(const ParameterTable& table, Key key, std::uint32_t& out) {
  const auto* value = table.Find<std::int32_t>(key);
  if (value == nullptr) return false;
  // Conversion is modulo 2^32, so the bits survive: -1 becomes 0xFFFFFFFF.
  out = static_cast<std::uint32_t>(*value);
  return true;
}

}  // namespace mj
