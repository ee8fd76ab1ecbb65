#pragma once

#include <cstdint>
#include <span>

namespace mj {

class CardObj;
class ICardClickSound;

// The timed driver of the deal at the start of a hand and of the re-open after the card exchange.
// The table controller creates one per hand and steps it with each frame's time while it is in
// its deal or re-open state.
class CardAnimate {
 public:
  static constexpr std::int32_t ANI_NONE = 0;
  static constexpr std::int32_t ANI_DEAL = 1;
  static constexpr std::int32_t ANI_RIGHT = 2;
  static constexpr std::int32_t ANI_OPEN = 3;
  static constexpr std::int32_t ANI_CLOSE = 4;
  static constexpr std::int32_t ANI_OK = 5;
  static constexpr std::int32_t ANI_REOPEN = 6;
  static constexpr std::int32_t ANI_RECLOSE = 7;
  static constexpr std::int32_t ANI_REOK = 8;

  static constexpr int kHandSize = 13;

  void StartDeal();
  // Advances the deal by delta seconds; true once, on the step that ends it. lista and listb are
  // the 13 cards of this client's and the opponent's hand, right the treasure row.
  bool DealUpdate(std::span<CardObj* const> lista, std::span<CardObj* const> listb,
                  std::span<CardObj* const> right, float delta, ICardClickSound& table);

  void StartReOpen();
  // Advances the re-open of this client's hand; true once, on the step that ends it.
  bool ReOpenUpdate(std::span<CardObj* const> lista, float delta, ICardClickSound& table);

  std::int32_t m_Dealid = 0;
  float m_dealTime = 0.0f;
  std::int32_t State = ANI_NONE;
};

}  // namespace mj
