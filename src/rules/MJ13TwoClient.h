#pragma once

#include <array>
#include <cstdint>

#include "protocol/CheckMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/MJ13CardData.h"
#include "rules/PackedMelds.h"

namespace mj {

// One player's cards during a hand: the concealed hand, the drawn card, the melds, the ready
// mark and the claim options of the last check. It carries out the player's own claims and
// discards ahead of the server and picks the card to throw away when the player does not.
// Main thread only.
//
// Melds are stored one after another in EPGCards (walked by PackedMelds): a chow is [claimed,
// first, second], a pong the card three times, a kong four times. Meld kinds in EPGList:
// 1 chow, 2 pong, 3 concealed kong, 4 exposed kong.
//
// The cards are MJ13CardData's: HandCards sorted ascending after every operation (0 = empty),
// PickCard the drawn card not yet in the hand (0 = none), EPGCardid the used elements of
// EPGCards, EPGListid the number of melds.
class MJ13TwoClient : public MJ13CardData {
 public:
  // Meld kinds of EPGList: CHOW, PONG, CONCEALED_KONG, EXPOSED_KONG.
  using MeldKind = PackedMelds::Kind;
  using enum PackedMelds::Kind;

  std::array<std::uint8_t, 20> PoolCards{};  // as the last donden record gave it
  std::uint8_t TingMarkFlg = 0;              // 1 once the player has declared ready
  std::uint8_t PoolAddidx = 0;
  // Options copied from the last check that offered chows or kongs.
  std::array<std::uint8_t, 6> EatValue{};  // chow option k is the pair at 2k, 2k+1
  std::uint8_t eatCard = 0;                // the discard the chow options complete
  std::uint8_t eatCount = 0;
  std::uint8_t gangCount = 0;
  std::array<std::uint8_t, 4> GangValue{};
  std::array<std::uint8_t, 4> GangKind{};  // 1 on a discard, 2 onto a pong with PickCard,
                                           // 3 onto a pong with a hand card
  std::array<std::uint8_t, 4> MGang{};     // 1 exposed, 0 concealed

  void SortCards();
  // Keeps the chow and kong options of a check that offers any, for EatFunction and
  // GangFunction; a check without them leaves the last ones.
  void TakeOptions(const CheckMJ13Data& check);
  // A side of the table as a donden or snapshot record gives it: the cards, the ready mark and
  // the discards (their count kept within the pool).
  void TakeSide(const DondenMJ13Data::Player& side);
  // Chow option no (0..2). An option beyond the arrays or no room for another meld leaves
  // the model unchanged; so for the pong and the kong.
  void EatFunction(std::uint8_t no);
  void PongFunction(std::uint8_t card);
  // Kong option no (0..3).
  void GangFunction(std::uint8_t no);
  // Discards card from the drawn card or the hand; false when it is neither (or not a card).
  bool GiveUp(std::uint8_t card);
  // The least connected card of the hand and the drawn card; 0 when there is none.
  std::uint8_t SelectGarbageCard() const;

  bool operator==(const MJ13TwoClient&) const = default;

 private:
  bool HasRoomFor(int elements) const;
  bool ExposedKong(std::uint8_t no);
  void ConcealedKong(std::uint8_t v);
  void AppendMeld(MeldKind kind, std::uint8_t card, int count);
};

}  // namespace mj
