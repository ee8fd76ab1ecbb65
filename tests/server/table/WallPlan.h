#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "protocol/Card.h"
#include "protocol/HandWall.h"
#include "server/rules/HandNotation.h"

namespace mj::server::test {

// A wall written the short way: the two hands, the live wall's first and last cards and the
// dead wall's first places; every place left open takes the cards the plan has not used, in
// code order, so the wall still holds four of each.
struct WallPlan {
  std::string dealerHand;  // 13 cards
  std::string otherHand;   // 13 cards
  std::string draws{};     // the live wall from place 40 on, in the order drawn
  std::string dead{};      // from place 0: upper indicators 0-4, lower 5-9, replacements 10-13
  std::string last{};      // the live wall's last cards, the hand's last draw at the end
  int dealer = 0;

  HandWall Build() const {
    std::array<int, 34> left{};
    left.fill(4);
    std::array<std::uint8_t, HandWall::kCards> cards{};
    auto place = [&](const std::string& text, std::size_t from, std::size_t room) {
      const std::vector<std::uint8_t> codes = HandNotation::Cards(text);
      if (codes.size() > room) throw std::invalid_argument("too many cards: " + text);
      for (std::size_t i = 0; i < codes.size(); ++i) {
        if (!Card::IsValid(codes[i])) throw std::invalid_argument("no such card in " + text);
        if (--left[static_cast<std::size_t>(Card::Index(codes[i]))] < 0)
          throw std::invalid_argument("a fifth card in " + text);
        cards[from + i] = codes[i];
      }
    };
    if (HandNotation::Cards(dealerHand).size() != 13 || HandNotation::Cards(otherHand).size() != 13)
      throw std::invalid_argument("a hand is 13 cards");
    place(dealerHand, HandWall::kDealerHand, 13);
    place(otherHand, HandWall::kOtherHand, 13);
    place(dead, 0, HandWall::kDealerHand);
    place(draws, HandWall::kLive, HandWall::kCards - HandWall::kLive);
    const std::size_t tail = HandNotation::Cards(last).size();
    if (HandNotation::Cards(draws).size() + tail > HandWall::kCards - HandWall::kLive)
      throw std::invalid_argument("draws and last cards overlap");
    place(last, HandWall::kCards - tail, tail);
    std::size_t kind = 0;
    for (std::uint8_t& card : cards) {
      if (card != 0) continue;
      while (left[kind] == 0) ++kind;
      --left[kind];
      card = Card::Code(static_cast<int>(kind));
    }
    HandWall wall;
    wall.dealer = dealer;
    wall.cards = cards;
    return wall;
  }
};

}  // namespace mj::server::test
