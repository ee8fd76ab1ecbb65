#include "server/rules/HandAnalysis.h"

namespace mj::server {

bool HandAnalysis::IsComplete(const Hand& hand, bool firstDrawNoClaim) {
  return !Readings(hand, firstDrawNoClaim).empty();
}

std::vector<Reading> HandAnalysis::Readings(const Hand&, bool) { return {}; }

std::vector<std::uint8_t> HandAnalysis::Waits(const Hand&) { return {}; }

std::vector<std::uint8_t> HandAnalysis::ReadyDiscards(const Hand&) { return {}; }

}  // namespace mj::server
