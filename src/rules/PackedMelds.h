#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/MJ13CardData.h"

namespace mj {

// The walk over a hand model's packed melds (MJ13CardData): EPGList holds each meld's kind,
// 0 ending the list, and EPGCards their cards one meld after another, three for a chow or a
// pong, four for a kong. Every reader of the packed arrays (the hand models on both sides,
// the server's hand analysis, the table's layout) finds the melds through this one walk.
//
//   for (const PackedMelds::Meld& meld : PackedMelds(cards)) ... cards.EPGCards[meld.at] ...
class PackedMelds {
 public:
  // Meld kinds of EPGList.
  enum Kind : std::uint8_t { CHOW = 1, PONG = 2, CONCEALED_KONG = 3, EXPOSED_KONG = 4 };
  static constexpr std::size_t kMaxMelds = 4;
  static constexpr std::size_t kMaxCards = 16;

  // Cards a meld of a kind takes in EPGCards; 0 for no meld kind.
  static constexpr std::size_t Width(std::uint8_t kind) {
    if (kind == CHOW || kind == PONG) return 3;
    if (kind == CONCEALED_KONG || kind == EXPOSED_KONG) return 4;
    return 0;
  }

  struct Meld {
    Kind kind = CHOW;
    std::size_t index = 0;  // in EPGList
    std::size_t at = 0;     // its first card in EPGCards
    std::size_t width = 3;
    bool IsKong() const { return kind == CONCEALED_KONG || kind == EXPOSED_KONG; }
  };

  class Iterator {
   public:
    const Meld& operator*() const { return *meld_; }
    const Meld* operator->() const { return &*meld_; }
    Iterator& operator++() {
      meld_ = walk_->At(meld_->index + 1, meld_->at + meld_->width);
      return *this;
    }
    bool operator==(const Iterator& other) const {
      return meld_.has_value() == other.meld_.has_value();
    }

   private:
    friend class PackedMelds;
    Iterator(const PackedMelds* walk, std::optional<Meld> meld) : walk_(walk), meld_(meld) {}
    const PackedMelds* walk_ = nullptr;
    std::optional<Meld> meld_;
  };

  PackedMelds(std::span<const std::uint8_t, kMaxCards> cards,
              std::span<const std::uint8_t, kMaxMelds> kinds)
      : cards_(cards), kinds_(kinds) {}
  explicit PackedMelds(const MJ13CardData& data) : PackedMelds(data.EPGCards, data.EPGList) {}

  // The melds in order, up to the first 0 kind or an unknown kind.
  Iterator begin() const { return {this, At(0, 0)}; }
  Iterator end() const { return {this, std::nullopt}; }
  // The walk read every meld: it ended at a 0 kind or after the fourth meld, not at an
  // unknown kind.
  bool Whole() const;
  // The first meld of `kind` whose first card is `card`.
  std::optional<Meld> Find(Kind kind, std::uint8_t card) const;

 private:
  // The meld at `index` whose cards start at `at`, if the list holds one there. Inline: the
  // table and the bots walk the melds on every choice.
  std::optional<Meld> At(std::size_t index, std::size_t at) const {
    if (index >= kinds_.size()) return std::nullopt;
    const std::uint8_t kind = kinds_[index];
    const std::size_t width = Width(kind);
    // Four melds of four cards at most fill the 16: no meld can run past them.
    if (width == 0) return std::nullopt;
    return Meld{static_cast<Kind>(kind), index, at, width};
  }

  std::span<const std::uint8_t, kMaxCards> cards_;
  std::span<const std::uint8_t, kMaxMelds> kinds_;
};

}  // namespace mj
