#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wire/ParameterTable.h"

namespace mj {

// The field rules every table record shares. Reading: the value must have exactly the field's
// type (no conversion); an array must be at least the field's length and exactly that many
// elements are copied from its start; a nested record is decoded by its own ToData. Each Read
// returns false on a missing key, another type or a short array and then leaves the field as it
// was. Writing: scalars as themselves, arrays at their full fixed length.
class RecordCodec {
 public:
  using Key = ParameterTable::Key;

  static bool Read(const ParameterTable& table, Key key, std::uint8_t& out);
  static bool Read(const ParameterTable& table, Key key, bool& out);
  // A signed 32-bit value on the wire kept bit for bit in an unsigned field.
  static bool ReadBits(const ParameterTable& table, Key key, std::uint32_t& out);

  template <std::size_t N>
  static bool Read(const ParameterTable& table, Key key, std::array<std::uint8_t, N>& out) {
    return CopyPrefix(table.Find<std::vector<std::uint8_t>>(key), out);
  }

  template <std::size_t N>
  static bool Read(const ParameterTable& table, Key key, std::array<bool, N>& out) {
    return CopyPrefix(table.Find<std::vector<bool>>(key), out);
  }

  // Nested record: R::ToData on the nested table under the key.
  template <class R>
  static bool ReadNested(const ParameterTable& table, Key key, R& out) {
    const ParameterTable* nested = table.Find<ParameterTable>(key);
    if (nested == nullptr) return false;
    auto record = R::ToData(*nested);
    if (!record) return false;
    out = std::move(*record);
    return true;
  }

  template <std::size_t N>
  static std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, N>& field) {
    return std::vector<std::uint8_t>(field.begin(), field.end());
  }

  template <std::size_t N>
  static std::vector<bool> Bools(const std::array<bool, N>& field) {
    return std::vector<bool>(field.begin(), field.end());
  }

 private:
  template <class V, class T, std::size_t N>
  static bool CopyPrefix(const V* source, std::array<T, N>& out) {
    if (source == nullptr || source->size() < N) return false;
    for (std::size_t i = 0; i < N; ++i) out[i] = (*source)[i];
    return true;
  }
};

}  // namespace mj
