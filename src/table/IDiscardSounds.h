#pragma once

#include <cstdint>

namespace mj {

// What the layout needs of the table audio when a card joins a discard pool: this player's
// discard sound, and the spoken name of the opponent's card. The table controller implements it.
class IDiscardSounds {
 public:
  virtual ~IDiscardSounds() = default;
  virtual void SoundCardOut() = 0;
  virtual void PlayCardSound(std::uint8_t card) = 0;
};

}  // namespace mj
