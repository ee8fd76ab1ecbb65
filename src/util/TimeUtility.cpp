/*
 * Splits the absolute number of seconds into days, hours, minutes and seconds and prints them
 * behind the sign.
 */
#include "util/TimeUtility.h"

#include <cstdint>
#include <cstdio>

namespace mj {

std::string TimeUtility::makeSecondToTime(int sec) {
  // Widened first so that the magnitude of the smallest int still fits.
  const bool negative = sec < 0;
  const std::int64_t total = negative ? -static_cast<std::int64_t>(sec) : sec;
  const std::int64_t days = total / 86400;
  const std::int64_t inDay = total % 86400;
  const long long h = inDay / 3600;
  // For 90061 seconds, days is 1 and inDay 3661, so h, m and s are each 1: "1Day 01:01:01".
  const long long m = inDay % 3600 / 60;
  const long long s = inDay % 3600 % 60;

  char buf[48];
  if (days == 0) {
    std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", negative ? "-" : "", h, m, s);
  } else {
    std::snprintf(buf, sizeof buf, "%s%lldDay %02lld:%02lld:%02lld", negative ? "-" : "",
                  static_cast<long long>(days), h, m, s);
  }
  return buf;
}

}  // namespace mj
