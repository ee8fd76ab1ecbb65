/*
 * Converts the console's interstitial mode setting to and from its parameter table by handing both
 * directions to MessageRecord.
 */
#include "protocol/ConsoleInterstitialMode.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<ConsoleInterstitialMode> ConsoleInterstitialMode::ToData(
    const ParameterTable& table) {
  return MessageRecord::Decode<ConsoleInterstitialMode>(table);
}

ParameterTable ConsoleInterstitialMode::ToDictionary() const {
  return MessageRecord::Encode(*this);
}

}  // namespace mj
