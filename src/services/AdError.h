#pragma once

#include <string>
#include <string_view>

namespace mj {

// Why the ad network could not initialise, load or show.
enum class AdError {
  Internal,
  InvalidArgument,  // e.g. an unknown placement
  NotInitialized,
  NoFill,    // nothing to show for the placement
  NotReady,  // show asked for a placement that is not loaded
  ShowFailed,
};

std::string_view ToString(AdError error);

// The log line of a failed load or show: lead, the placement, then separator, the error's name,
// " - " and the network's message.
std::string AdErrorLine(std::string_view lead, std::string_view placementId,
                        std::string_view separator, AdError error, std::string_view message);

}  // namespace mj
