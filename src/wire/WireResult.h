#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace mj {

// Why a buffer was refused by the wire codec.
enum class WireError : std::uint8_t {
  kNone,
  kTruncated,      // the buffer ends inside a value
  kLengthOverrun,  // a length or count claims more than the bytes that follow
  kBadLength,      // a length is not minimally encoded or exceeds the hard limits
  kUnknownTag,     // a value type tag we do not know
  kTrailingBytes,  // bytes left after the message
  kTooDeep,        // nested tables beyond the depth limit
  kKeyOrder,       // keys not strictly ascending (duplicates included)
  kBadBool,        // a boolean byte other than 0 or 1
  kBadText,        // a string that is not valid UTF-8
};

std::string_view ToString(WireError error);

// A decoded value or the reason there is none.
template <class T>
class WireResult {
 public:
  WireResult(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  WireResult(WireError error) : error_(error) {}     // NOLINT(google-explicit-constructor)

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  WireError error() const { return error_; }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

 private:
  std::optional<T> value_;
  WireError error_ = WireError::kNone;
};

}  // namespace mj
