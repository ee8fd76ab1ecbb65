#pragma once

#include <cstdint>
#include <string_view>

#include "core/Result.h"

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
using WireResult = Result<T, WireError>;

}  // namespace mj
