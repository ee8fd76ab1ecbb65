#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "server/rules/Hand.h"

namespace mj::server::test {

// Hands written the short way: digits then their suit, m characters, p dots, s bamboo, z
// honours (1..7 = east, south, west, north, red, green, white): "123m456p789s11z".
class HandNotation {
 public:
  static std::vector<std::uint8_t> Cards(std::string_view text) {
    std::vector<std::uint8_t> cards;
    std::vector<int> digits;
    for (char ch : text) {
      if (ch >= '1' && ch <= '9') {
        digits.push_back(ch - '0');
        continue;
      }
      const int base = ch == 'm' ? 0 : ch == 'p' ? 10 : ch == 's' ? 20 : ch == 'z' ? 30 : -1;
      if (base < 0) throw std::invalid_argument("bad suit letter");
      for (int d : digits) cards.push_back(static_cast<std::uint8_t>(base + d));
      digits.clear();
    }
    return cards;
  }
  static std::uint8_t One(std::string_view text) { return Cards(text).at(0); }
  static Hand Of(std::string_view text, std::vector<Meld> melds = {}) {
    auto hand = Hand::FromCards(Cards(text), melds);
    if (!hand.ok()) throw std::invalid_argument(hand.error().message());
    return *hand;
  }
};

}  // namespace mj::server::test
