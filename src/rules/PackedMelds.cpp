/*
 * Searches the packed melds and checks that their list ended properly.
 */
#include "rules/PackedMelds.h"

namespace mj {

// Kinds 2, 9 stop the walk at index 1, where the 9 gives false; a 0 there gives true.
bool PackedMelds::Whole() const {
  std::size_t index = 0;
  for (const Meld& meld : *this) index = meld.index + 1;
  return index == kinds_.size() || kinds_[index] == 0;
}

std::optional<PackedMelds::Meld> PackedMelds::Find(Kind kind, std::uint8_t card) const {
  for (const Meld& meld : *this) {
    if (meld.kind == kind && cards_[meld.at] == card) return meld;
  }
  return std::nullopt;
}

}  // namespace mj
