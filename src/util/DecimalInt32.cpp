/*
 * Strips one optional sign, reads the digits as a magnitude, then applies the sign and checks the
 * 32-bit range.
 */
#include "util/DecimalInt32.h"

#include <charconv>

namespace mj {

std::optional<std::int32_t> DecimalInt32::Parse(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would take a second sign itself; only digits may follow ours.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  // Held in 64 bits so that "-2147483648" can be read: its magnitude is one above INT32_MAX until
  // it is negated.
  std::int64_t magnitude = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, magnitude);
  // Stopping short of the end means a stray character, as in "12a".
  if (ec != std::errc() || ptr != end) return std::nullopt;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace mj
