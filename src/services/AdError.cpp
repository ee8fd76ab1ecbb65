/*
 * Turns ad error codes into fixed upper-case names and assembles the one-line log text that
 * carries them.
 */
#include "services/AdError.h"

namespace mj {

std::string_view ToString(AdError error) {
  switch (error) {
    case AdError::Internal:
      return "INTERNAL_ERROR";
    case AdError::InvalidArgument:
      return "INVALID_ARGUMENT";
    case AdError::NotInitialized:
      return "NOT_INITIALIZED";
    case AdError::NoFill:
      return "NO_FILL";
    case AdError::NotReady:
      return "NOT_READY";
    case AdError::ShowFailed:
      return "SHOW_FAILED";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "UNKNOWN";
}

std::string AdErrorLine(std::string_view lead, std::string_view placementId,
                        std::string_view separator, AdError error, std::string_view message) {
  // Lead "Ad ", placement "p", separator ": ", NoFill and message "m" give "Ad p: NO_FILL - m".
  std::string line(lead);
  line += placementId;
  line += separator;
  line += ToString(error);
  line += " - ";
  line += message;
  return line;
}

}  // namespace mj
