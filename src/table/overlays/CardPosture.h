#pragma once

#include <cstdint>

namespace mj {

// How a card is drawn. Values outside 0..2 can arrive through casts; they draw nothing.
enum class CARD_POSTURE : std::int32_t {
  STAND = 0,       // upright, as in the owner's hand
  INVERTED = 1,    // lying: face up, or face down when the code is 0
  HORIZONTAL = 2,  // turned sideways, the claimed card of a meld
};

}  // namespace mj
