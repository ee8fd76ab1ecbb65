#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "protocol/RecordCodec.h"
#include "protocol/RecordPrefix.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// The codec of every operation and event outside the table records. Such a record names its
// code (R::kCode, an operation or an event), its sub-code (R::kSubCode, the byte under key 0)
// and lays out its other keys in R::kFields (RecordCodec's rules: strict types, a missing key
// refuses the record unless its member is optional, unknown keys ignored).
//
// The server and mjload read a record whole or not at all (Decode). The client reads what it
// can (DecodePrefix): the rows in key order up to the first key that is missing or mistyped.
class MessageRecord {
 public:
  template <class R>
  static ParameterTable Encode(const R& record) {
    CheckLayout<R>();
    ParameterTable table;
    table.Reserve(1 + std::tuple_size_v<std::remove_const_t<decltype(R::kFields)>>);
    table.Emplace<std::uint8_t>(ServerCode::kSubCodeKey, R::kSubCode);
    RecordCodec::EncodeInto(record, table);
    return table;
  }

  // Empty unless key 0 is R's sub-code as a byte and every field reads.
  template <class R>
  static std::optional<R> Decode(const ParameterTable& table) {
    CheckLayout<R>();
    if (!IsSubCode<R>(table)) return std::nullopt;
    return RecordCodec::Decode<R>(table);
  }

  // Nothing read unless key 0 is R's sub-code as a byte; then the rows up to the first that
  // does not read.
  template <class R>
  static RecordPrefix<R> DecodePrefix(const ParameterTable& table) {
    CheckLayout<R>();
    R record{};
    if (!IsSubCode<R>(table)) {
      return {std::move(record), 0,
              RecordCodec::Stop{ServerCode::kSubCodeKey, !table.Contains(ServerCode::kSubCodeKey),
                                "the record's sub-code as a byte"}};
    }
    RecordCodec::Stop stop;
    const std::size_t rows = RecordCodec::ReadPrefix(table, record, stop);
    if (rows == RecordCodec::kRows<R>) return {std::move(record), rows, std::nullopt};
    return {std::move(record), rows, stop};
  }

  // True when code and key 0 name R, whether or not its fields read.
  template <class R>
  static bool Names(std::uint8_t code, const ParameterTable& table) {
    return code == R::kCode && IsSubCode<R>(table);
  }

 private:
  template <class R>
  static bool IsSubCode(const ParameterTable& table) {
    const auto* sub = table.Find<std::uint8_t>(ServerCode::kSubCodeKey);
    return sub != nullptr && *sub == R::kSubCode;
  }

  template <class R>
  static constexpr void CheckLayout() {
    static_assert(
        std::apply([](const auto&... row) { return ((row.key != ServerCode::kSubCodeKey) && ...); },
                   R::kFields),
        "key 0 is the sub-code");
  }
};

}  // namespace mj
