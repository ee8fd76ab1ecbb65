#pragma once

#include <cstdint>

namespace mj {

// The card codes every side reads, and the dense kind index 0..33 that counts them:
// characters 1..9 (index 0..8), dots 11..19 (9..17), bamboo 21..29 (18..26), then east,
// south, west, north, red, green, white 31..37 (27..33). The wall holds four of each kind.
class Card {
 public:
  static constexpr int kKinds = 34;
  static constexpr int kCopies = 4;
  static constexpr std::uint8_t kEast = 31, kSouth = 32, kWest = 33, kNorth = 34;
  static constexpr std::uint8_t kRed = 35, kGreen = 36, kWhite = 37;

  // 1..9, 11..19, 21..29, 31..37.
  static constexpr bool IsValid(std::uint8_t code) {
    return code >= 1 && code <= kWhite && code % 10 != 0;
  }
  // The kind index of a valid code.
  static constexpr int Index(std::uint8_t code) { return code / 10 * 9 + code % 10 - 1; }
  // The code of a kind index 0..33.
  static constexpr std::uint8_t Code(int index) {
    return static_cast<std::uint8_t>(index / 9 * 10 + index % 9 + 1);
  }
  static constexpr bool IsHonour(std::uint8_t code) { return code > 30; }
  static constexpr bool IsDragon(std::uint8_t code) { return code >= kRed; }
  static constexpr bool IsWind(std::uint8_t code) { return code > 30 && code < kRed; }
  // 0 characters, 1 dots, 2 bamboo, 3 honours.
  static constexpr int Suit(std::uint8_t code) { return code / 10; }
  // 1..9 for a suited card.
  static constexpr int Number(std::uint8_t code) { return code % 10; }
  // A 1, a 9 or an honour.
  static constexpr bool IsTerminalOrHonour(std::uint8_t code) {
    return IsHonour(code) || code % 10 == 1 || code % 10 == 9;
  }
  // The card a treasure indicator points at: the next number within the suit (9 to 1), the
  // next wind (north to east), the next dragon (white to red).
  static constexpr std::uint8_t Successor(std::uint8_t code) {
    if (!IsHonour(code)) return code % 10 == 9 ? static_cast<std::uint8_t>(code - 8) : code + 1;
    if (IsWind(code)) return code == kNorth ? kEast : code + 1;
    return code == kWhite ? kRed : code + 1;
  }
};

}  // namespace mj
