#pragma once

namespace mj {

// What the deal and re-open animations need of their caller: the card-click sound. The table
// controller implements it with its own audio.
class ICardClickSound {
 public:
  virtual ~ICardClickSound() = default;
  virtual void SoundCardClick() = 0;
};

}  // namespace mj
