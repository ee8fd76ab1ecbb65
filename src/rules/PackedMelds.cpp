#include "rules/PackedMelds.h"

namespace mj {

PackedMelds::Iterator& PackedMelds::Iterator::operator++() {
  meld_ = walk_->At(meld_->index + 1, meld_->at + meld_->width);
  return *this;
}

std::optional<PackedMelds::Meld> PackedMelds::At(std::size_t index, std::size_t at) const {
  if (index >= kinds_.size()) return std::nullopt;
  const std::uint8_t kind = kinds_[index];
  const std::size_t width = Width(kind);
  // Four melds of four cards at most fill the 16: no meld can run past them.
  if (width == 0) return std::nullopt;
  return Meld{static_cast<Kind>(kind), index, at, width};
}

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
