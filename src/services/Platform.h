#pragma once

namespace mj {

// The builds run on desktops and Android-like targets, never on an iPhone, so the ad components
// take their Android placements and game identifier.
inline constexpr bool kRunsOnIPhone = false;

}  // namespace mj
