#pragma once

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

}  // namespace mj
