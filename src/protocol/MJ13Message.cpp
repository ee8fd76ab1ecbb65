/*
 * Wraps outgoing records in the envelope and splits incoming ones, checking just the types of keys
 * 0 and 1.
 */
#include "protocol/MJ13Message.h"

#include <utility>

namespace mj {

ParameterTable MJ13Message::Build(ClientMJ13Code code, ParameterTable record) {
  ParameterTable t;
  t.Reserve(2);
  // Stored as a byte, the type Open looks for under key 0.
  t.Set(0, static_cast<std::uint8_t>(code));
  t.Set(1, NestedTable(std::move(record)));
  return t;
}

ParameterTable MJ13Message::BuildReady() {
  ParameterTable t;
  t.Set(0, static_cast<std::uint8_t>(ClientMJ13Code::READY));
  return t;
}

std::optional<MJ13Message::Received> MJ13Message::Open(const ParameterTable& event) {
  const auto* code = event.Find<std::uint8_t>(0);
  const auto* record = event.Find<ParameterTable>(1);
  // A table with key 0 alone, such as BuildReady makes, is refused too.
  if (code == nullptr || record == nullptr) return std::nullopt;
  return Received{*code, record};
}

}  // namespace mj
