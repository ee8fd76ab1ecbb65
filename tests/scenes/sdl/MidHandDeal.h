#pragma once

// The table in the middle of a hand, for the screenshot tests: the deal run to its end, both
// hands, two melds each, the given discards on each side and three treasures turned.
#include <cstdint>
#include <span>

#include "rules/MJ13TwoClient.h"
#include "table/IDiscardSounds.h"
#include "table/TableLayout.h"
#include "table/overlays/CardAnimate.h"
#include "table/overlays/CardPosture.h"
#include "table/overlays/ICardClickSound.h"

namespace mj::test {

struct QuietSounds : IDiscardSounds, ICardClickSound {
  void SoundCardOut() override {}
  void PlayCardSound(std::uint8_t) override {}
  void SoundCardClick() override {}
};

inline void DealMidHand(TableLayout& layout, MJ13TwoClient& me, MJ13TwoClient& opponent,
                        std::span<const std::uint8_t> discards) {
  static QuietSounds sounds;
  // The deal first: it slides the treasure row in from the right.
  CardAnimate deal;
  deal.StartDeal();
  for (int step = 0; step < 1000; ++step) {
    if (deal.DealUpdate(layout.CardList(), layout.CardEList(), layout.TreasureCard(), 0.1f,
                        sounds)) {
      break;
    }
  }
  me.HandCards = {0, 0, 0, 0, 0, 0, 2, 3, 4, 12, 13, 21, 35};
  me.PickCard = 14;
  me.EPGCards = {5, 6, 7, 31, 31, 31};
  me.EPGList = {MJ13TwoClient::CHOW, MJ13TwoClient::PONG, 0, 0};
  opponent.HandCards = {0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9};
  opponent.PickCard = 9;
  opponent.EPGCards = {24, 25, 26, 33, 33, 33};
  opponent.EPGList = {MJ13TwoClient::CHOW, MJ13TwoClient::PONG, 0, 0};
  layout.ReSizeMyCard(me, CARD_POSTURE::STAND);
  layout.ReSizeECard(opponent, CARD_POSTURE::STAND, true);
  layout.ReSizeMyEGP(me);
  layout.ReSizeEEGP(opponent, false);
  for (std::uint8_t card : discards) layout.AddMySea(me, card, sounds);
  for (std::uint8_t card : discards) layout.AddESea(opponent, card, sounds);
  for (std::size_t i = 0; i < 3; ++i) layout.TurnTreasure(i, static_cast<std::uint8_t>(5 + i));
}

}  // namespace mj::test
