#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "wire/ParameterTable.h"

namespace mj {

// How a record field travels.
enum class WireKind : std::uint8_t {
  kByte,       // a byte
  kBool,       // a boolean
  kInt32Bits,  // a signed 32-bit value, kept bit for bit in an unsigned member
  kBytes,      // a byte array
  kBools,      // a boolean array
  kByteTable,  // a nested table with a byte under each key 0 .. length-1
  kRecord,     // a nested table laid out by the member type's own field table
  kInt32,      // a signed 32-bit value
  kString,     // a string
  kStrings,    // a string array of any length, kept whole
  kGroup,      // the member type's own rows, in this same table (no nesting)
};

// A member of type std::optional<T> makes its row optional: a missing key leaves it empty, a
// present key must still have the row's type. An optional group is present when its first key
// is, and then its every row is read as usual.
template <class T>
struct OptionalMember : std::false_type {
  using Value = T;
};
template <class T>
struct OptionalMember<std::optional<T>> : std::true_type {
  using Value = T;
};

// One row of a record's field table (R::kFields): the key, the member it fills and how it
// travels. A row may fill one element of an array member (Data[0] under key 1, Data[1] under
// key 2), and may be conditional on a flag member read before it. The length and the nested
// record come from the member's type, so they cannot disagree with it. Build rows with the
// functions in mj::field.
template <class R, class M, WireKind K, class T = M>
class RecordField {
 public:
  using Key = ParameterTable::Key;
  using Record = R;
  using Target = T;  // the member, or the element of it that this row fills
  using Value = typename OptionalMember<T>::Value;  // what travels, optional or not

  static constexpr WireKind kind = K;
  static constexpr bool optional = OptionalMember<T>::value;
  // Elements of an array or byte table; 1 for anything else.
  static constexpr std::size_t length = [] {
    if constexpr (K == WireKind::kBytes || K == WireKind::kBools || K == WireKind::kByteTable) {
      return std::tuple_size_v<T>;
    } else {
      return std::size_t{1};
    }
  }();

  constexpr RecordField(Key k, M R::*m, std::size_t e = 0) : key(k), member(m), element(e) {}

  // The same row, present only when `flag` is set. The flag's own row must come earlier.
  constexpr RecordField When(bool R::*flag) const {
    RecordField row = *this;
    row.when = flag;
    return row;
  }

  // The highest key the row reads: a group's last row, else its own key.
  constexpr Key LastKey() const {
    if constexpr (K == WireKind::kGroup) {
      return std::apply([](const auto&... row) { return std::max({row.LastKey()...}); },
                        Value::kFields);
    } else {
      return key;
    }
  }

  constexpr bool Present(const R& record) const { return when == nullptr || record.*when; }
  constexpr T& Of(R& record) const {
    if constexpr (std::is_same_v<M, T>) {
      return record.*member;
    } else {
      return (record.*member)[element];
    }
  }
  constexpr const T& Of(const R& record) const {
    if constexpr (std::is_same_v<M, T>) {
      return record.*member;
    } else {
      return (record.*member)[element];
    }
  }
  constexpr bool ElementInRange() const {
    if constexpr (std::is_same_v<M, T>) {
      return element == 0;
    } else {
      return element < std::tuple_size_v<M>;
    }
  }

  Key key;
  M R::*member;
  std::size_t element;
  bool R::*when = nullptr;
};

namespace field {

using Key = ParameterTable::Key;

template <class R>
constexpr auto Byte(Key key, std::uint8_t R::*member) {
  return RecordField<R, std::uint8_t, WireKind::kByte>(key, member);
}

template <class R>
constexpr auto Bool(Key key, bool R::*member) {
  return RecordField<R, bool, WireKind::kBool>(key, member);
}

template <class R>
constexpr auto Byte(Key key, std::optional<std::uint8_t> R::*member) {
  return RecordField<R, std::optional<std::uint8_t>, WireKind::kByte>(key, member);
}

template <class R>
constexpr auto Bool(Key key, std::optional<bool> R::*member) {
  return RecordField<R, std::optional<bool>, WireKind::kBool>(key, member);
}

template <class R>
constexpr auto Int32(Key key, std::int32_t R::*member) {
  return RecordField<R, std::int32_t, WireKind::kInt32>(key, member);
}

template <class R>
constexpr auto Int32(Key key, std::optional<std::int32_t> R::*member) {
  return RecordField<R, std::optional<std::int32_t>, WireKind::kInt32>(key, member);
}

template <class R>
constexpr auto String(Key key, std::string R::*member) {
  return RecordField<R, std::string, WireKind::kString>(key, member);
}

template <class R>
constexpr auto Strings(Key key, std::vector<std::string> R::*member) {
  return RecordField<R, std::vector<std::string>, WireKind::kStrings>(key, member);
}

// An optional group of keys laid out by G::kFields in the record's own table: present when G's
// first key is. Its key is that first key.
template <class R, class G>
constexpr auto Group(std::optional<G> R::*member) {
  return RecordField<R, std::optional<G>, WireKind::kGroup>(std::get<0>(G::kFields).key, member);
}

template <class R>
constexpr auto Int32Bits(Key key, std::uint32_t R::*member) {
  return RecordField<R, std::uint32_t, WireKind::kInt32Bits>(key, member);
}

template <class R, std::size_t N>
constexpr auto Bytes(Key key, std::array<std::uint8_t, N> R::*member) {
  return RecordField<R, std::array<std::uint8_t, N>, WireKind::kBytes>(key, member);
}

template <class R, std::size_t N>
constexpr auto Bools(Key key, std::array<bool, N> R::*member) {
  return RecordField<R, std::array<bool, N>, WireKind::kBools>(key, member);
}

// Row `row` of a byte matrix.
template <class R, std::size_t N, std::size_t Rows>
constexpr auto ByteTable(Key key, std::array<std::array<std::uint8_t, N>, Rows> R::*member,
                         std::size_t row) {
  return RecordField<R, std::array<std::array<std::uint8_t, N>, Rows>, WireKind::kByteTable,
                     std::array<std::uint8_t, N>>(key, member, row);
}

template <class R, class N>
constexpr auto Record(Key key, N R::*member) {
  return RecordField<R, N, WireKind::kRecord>(key, member);
}

// One element of an array of records.
template <class R, class N, std::size_t Count>
constexpr auto Record(Key key, std::array<N, Count> R::*member, std::size_t element) {
  return RecordField<R, std::array<N, Count>, WireKind::kRecord, N>(key, member, element);
}

}  // namespace field
}  // namespace mj
