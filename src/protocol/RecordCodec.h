#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// Reads and writes a record through its field table, R::kFields (a tuple of RecordField rows in
// ascending key order).
//
// Reading: the value must have exactly the field's type (no conversion); an array must be at
// least the field's length and exactly that many elements are copied from its start; a nested
// record is read by its own table under the same rules. Any missing or mistyped key fails the
// whole record. Keys are read in ascending order, so one pass over the sorted table finds them.
//
// ReadPrefix reads the same way but keeps what it read: the rows before the first key that is
// missing or mistyped hold their values, and it says where and why it stopped.
//
// An optional row (a std::optional member) may be missing; present, it is read as any other.
// A string array is taken whole, at any length.
//
// Writing: every present field in key order, scalars as themselves, arrays at their full length.
class RecordCodec {
 public:
  // The key a read stopped at: missing, or not holding `expected`.
  struct Stop {
    ParameterTable::Key key = 0;
    bool missing = false;
    const char* expected = "";
  };

  template <class R>
  static constexpr std::size_t kRows = std::tuple_size_v<std::remove_const_t<decltype(R::kFields)>>;

  template <class R>
  static std::optional<R> Decode(const ParameterTable& table) {
    std::optional<R> record(std::in_place);
    if (!ReadInto(table, *record)) return std::nullopt;
    return record;
  }

  // Reads R's rows in key order into `record` up to the first that does not read (a group
  // stops at its own bad key) and returns how many rows read; below kRows<R>, `stop` says why.
  // The members of the rows from the stop on mean nothing.
  template <class R>
  static std::size_t ReadPrefix(const ParameterTable& table, R& record, Stop& stop) {
    CheckTable<R>();
    Entries at = table.begin();
    const Entries end = table.end();
    std::size_t rows = 0;
    std::apply(
        [&](const auto&... row) {
          static_cast<void>(((Read(row, at, end, record, stop) && (++rows, true)) && ...));
        },
        R::kFields);
    return rows;
  }

  template <class R>
  static ParameterTable Encode(const R& record) {
    ParameterTable table;
    table.Reserve(std::tuple_size_v<std::remove_const_t<decltype(R::kFields)>>);
    EncodeInto(record, table);
    return table;
  }

  // Appends the record's fields to a table whose keys are all below the record's.
  template <class R>
  static void EncodeInto(const R& record, ParameterTable& table) {
    CheckTable<R>();
    std::apply([&](const auto&... row) { (Write(row, record, table), ...); }, R::kFields);
  }

 private:
  using Entries = decltype(std::declval<const ParameterTable&>().begin());

  template <class R>
  static constexpr void CheckTable() {
    constexpr bool ordered = std::apply(
        [](const auto&... row) {
          [[maybe_unused]] int last = -1;
          bool ok = true;
          ((ok = ok && row.key > last && row.ElementInRange(), last = row.LastKey()), ...);
          return ok;
        },
        R::kFields);
    static_assert(ordered, "field rows must have ascending keys and elements within the array");
    constexpr std::size_t rows = std::tuple_size_v<std::remove_const_t<decltype(R::kFields)>>;
    static_assert(
        []<std::size_t... I>(std::index_sequence<I...>) {
          return (FlagReadBefore<R, I>(std::make_index_sequence<I>{}) && ...);
        }(std::make_index_sequence<rows>{}),
        "a conditional row's flag must be a boolean row before it");
  }

  template <class R, std::size_t I, std::size_t... Before>
  static constexpr bool FlagReadBefore(std::index_sequence<Before...>) {
    const auto& row = std::get<I>(R::kFields);
    if (row.when == nullptr) return true;
    return (IsFlagRow(std::get<Before>(R::kFields), row.when) || ...);
  }

  template <class Row, class R>
  static constexpr bool IsFlagRow(const Row& row, bool R::*flag) {
    if constexpr (Row::kind == WireKind::kBool) {
      return row.member == flag;
    } else {
      return false;
    }
  }

  template <class R>
  static bool ReadInto(const ParameterTable& table, R& record) {
    Stop stop;
    return ReadPrefix(table, record, stop) == kRows<R>;
  }

  // What a row's key must hold, for the stop's description.
  template <class Row>
  static constexpr const char* Expected() {
    switch (Row::kind) {
      case WireKind::kByte:
        return "a byte";
      case WireKind::kBool:
        return "a boolean";
      case WireKind::kInt32Bits:
      case WireKind::kInt32:
        return "a 32-bit integer";
      case WireKind::kBytes:
        return "a byte array long enough";
      case WireKind::kBools:
        return "a boolean array long enough";
      case WireKind::kByteTable:
        return "a table of bytes";
      case WireKind::kRecord:
        return "a table of its record";
      case WireKind::kString:
        return "a string";
      case WireKind::kStrings:
        return "a string array";
      case WireKind::kGroup:
        break;
    }
    return "";
  }

  // `at` only moves forward: every key before the row's is behind it for good.
  template <class Row, class R>
  static bool Read(const Row& row, Entries& at, Entries end, R& record, Stop& stop) {
    if (!row.Present(record)) return true;
    while (at != end && at->first < row.key) ++at;
    const bool found = at != end && at->first == row.key;
    auto& out = row.Of(record);
    if constexpr (Row::optional) {
      if (!found) {
        out.reset();
        return true;
      }
      return ReadValue(row, at, end, out.emplace(), stop);
    } else {
      if (!found) {
        stop = {row.key, true, Expected<Row>()};
        return false;
      }
      return ReadValue(row, at, end, out, stop);
    }
  }

  // Reads the value at `at` (a group: its rows from `at` on) into out.
  template <class Row>
  static bool ReadValue(const Row& row, Entries& at, Entries end, typename Row::Value& out,
                        Stop& stop) {
    constexpr WireKind kind = Row::kind;
    if constexpr (kind == WireKind::kGroup) {
      using G = typename Row::Value;
      CheckTable<G>();
      return std::apply(
          [&](const auto&... inner) { return (Read(inner, at, end, out, stop) && ...); },
          G::kFields);
    } else {
      if (ReadOne<Row>(at->second, out)) return true;
      stop = {row.key, false, Expected<Row>()};
      return false;
    }
  }

  template <class Row>
  static bool ReadOne(const ParameterValue& value, typename Row::Value& out) {
    constexpr WireKind kind = Row::kind;
    if constexpr (kind == WireKind::kByte || kind == WireKind::kBool || kind == WireKind::kInt32 ||
                  kind == WireKind::kString || kind == WireKind::kStrings) {
      const auto* v = std::get_if<typename Row::Value>(&value);
      if (v == nullptr) return false;
      out = *v;
    } else if constexpr (kind == WireKind::kInt32Bits) {
      const auto* v = std::get_if<std::int32_t>(&value);
      if (v == nullptr) return false;
      out = static_cast<std::uint32_t>(*v);
    } else if constexpr (kind == WireKind::kBytes || kind == WireKind::kBools) {
      using Element = typename Row::Target::value_type;
      const auto* v = std::get_if<std::vector<Element>>(&value);
      if (v == nullptr || v->size() < Row::length) return false;
      std::copy_n(v->begin(), Row::length, out.begin());
    } else if constexpr (kind == WireKind::kByteTable) {
      const auto* nested = std::get_if<NestedTable>(&value);
      if (nested == nullptr) return false;
      // Sorted unique keys: keys 0 .. length-1 are all there only as the first entries.
      Entries cell = nested->get().begin();
      const Entries cells_end = nested->get().end();
      for (std::size_t i = 0; i < Row::length; ++i, ++cell) {
        if (cell == cells_end || cell->first != i) return false;
        const auto* v = std::get_if<std::uint8_t>(&cell->second);
        if (v == nullptr) return false;
        out[i] = *v;
      }
    } else {
      static_assert(kind == WireKind::kRecord);
      const auto* nested = std::get_if<NestedTable>(&value);
      if (nested == nullptr || !ReadInto(nested->get(), out)) return false;
    }
    return true;
  }

  template <class Row, class R>
  static void Write(const Row& row, const R& record, ParameterTable& table) {
    if (!row.Present(record)) return;
    if constexpr (Row::optional) {
      if (const auto& in = row.Of(record)) WriteValue(row, *in, table);
    } else {
      WriteValue(row, row.Of(record), table);
    }
  }

  template <class Row>
  static void WriteValue(const Row& row, const typename Row::Value& in, ParameterTable& table) {
    constexpr WireKind kind = Row::kind;
    if constexpr (kind == WireKind::kGroup) {
      EncodeInto(in, table);
    } else if constexpr (kind == WireKind::kByte || kind == WireKind::kBool ||
                         kind == WireKind::kInt32 || kind == WireKind::kString ||
                         kind == WireKind::kStrings) {
      table.Emplace<typename Row::Value>(row.key, in);
    } else if constexpr (kind == WireKind::kInt32Bits) {
      table.Emplace<std::int32_t>(row.key, static_cast<std::int32_t>(in));
    } else if constexpr (kind == WireKind::kBytes || kind == WireKind::kBools) {
      using Element = typename Row::Target::value_type;
      table.Emplace<std::vector<Element>>(row.key, in.begin(), in.end());
    } else if constexpr (kind == WireKind::kByteTable) {
      ParameterTable cells;
      cells.Reserve(Row::length);
      for (std::size_t i = 0; i < Row::length; ++i) {
        cells.Emplace<std::uint8_t>(static_cast<ParameterTable::Key>(i), in[i]);
      }
      table.Emplace<NestedTable>(row.key, std::move(cells));
    } else {
      static_assert(kind == WireKind::kRecord);
      table.Emplace<NestedTable>(row.key, Encode(in));
    }
  }
};

}  // namespace mj
