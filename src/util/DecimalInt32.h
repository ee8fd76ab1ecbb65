#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mj {

// Strict reading of a typed number: an optional sign and one or more decimal digits, nothing
// else (no spaces, no fraction), within the 32-bit range.
class DecimalInt32 {
 public:
  static std::optional<std::int32_t> Parse(std::string_view text);
};

}  // namespace mj
