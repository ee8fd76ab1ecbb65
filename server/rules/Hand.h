#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Result.h"
#include "server/rules/Meld.h"

namespace mj::server {

// One player's cards as the analysis sees them: the concealed cards (the drawn card or the
// card won on included) counted by kind, and the melds. A plain value, cheap to copy.
class Hand {
 public:
  Hand() = default;

  // From card codes and melds. Refuses an invalid code, a fifth copy of a kind, more than four
  // melds, or more than 14 cards with each meld counted as three.
  static Result<Hand> FromCards(std::span<const std::uint8_t> concealed,
                                std::span<const Meld> melds = {});
  // From the hand model's arrays (0 = empty slot in handCards; pickCard 0 = none; melds by
  // epgList kinds, 0 ending the list). Refuses as above, and a meld whose cards do not make
  // its kind (a chow that is no run, a pong or kong of mixed cards).
  static Result<Hand> FromModel(std::span<const std::uint8_t, 13> handCards, std::uint8_t pickCard,
                                std::span<const std::uint8_t, 16> epgCards,
                                std::span<const std::uint8_t, 4> epgList);

  // Concealed copies of a card code (0 for an invalid code).
  int Count(std::uint8_t code) const;
  const std::array<std::uint8_t, 34>& Counts() const { return counts_; }
  // Copies of a code in the concealed cards and the melds together.
  int CountWithMelds(std::uint8_t code) const;
  int ConcealedCount() const { return concealed_; }
  // Concealed cards plus three per meld: 13 between turns, 14 with a drawn or claimed card.
  int Size() const { return concealed_ + 3 * meldCount_; }
  std::span<const Meld> Melds() const { return {melds_.data(), meldCount_}; }
  // No chow, pong or exposed kong.
  bool IsClosed() const;
  // The concealed cards in ascending order.
  std::vector<std::uint8_t> Concealed() const;

  // Both refuse what would break the limits above (false, unchanged).
  bool Add(std::uint8_t code);
  bool Remove(std::uint8_t code);
  bool AddMeld(Meld meld);

  bool operator==(const Hand&) const = default;

 private:
  std::array<std::uint8_t, 34> counts_{};
  std::array<Meld, 4> melds_{};
  std::uint8_t meldCount_ = 0;
  std::uint8_t concealed_ = 0;
};

}  // namespace mj::server
