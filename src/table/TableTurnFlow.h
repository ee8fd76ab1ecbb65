#pragma once

#include "rules/TimeLimits.h"

namespace mj {

class CardAnimate;
class ITableScene;
class TableCommands;
class TableLayout;
struct TableTurn;

// The hand's state machine, one step per frame: the animations, the time limits of every choice
// the player is given and the choice made when one runs out, the set-up of a turn from a new
// check, and the pauses after the opponent's draw and discard. Main thread only.
class TableTurnFlow {
 public:
  // The limits the server's own are built from (TimeLimits), in seconds.
  static constexpr float kChangeLimit = TimeLimits::Seconds(TimeLimits::kExchangeMs);
  static constexpr float kTurnLimit = TimeLimits::Seconds(TimeLimits::kMenuMs);
  static constexpr float kClaimDiscardLimit = TimeLimits::Seconds(TimeLimits::kPickDiscardMs);
  static constexpr float kReadyDiscardLimit = TimeLimits::Seconds(TimeLimits::kReadyDrawnMs);
  static constexpr float kOpponentPause = 0.3f;
  static constexpr float kSpecialLimit = TimeLimits::Seconds(TimeLimits::kSpecialMs);

  TableTurnFlow(TableTurn& turn, TableLayout& layout, ITableScene& scene, TableCommands& commands,
                CardAnimate& cardAni)
      : turn_(turn), layout_(layout), scene_(scene), commands_(commands), cardAni_(cardAni) {}

  // One frame of the current state, delta seconds after the last. cantoOdds: the server has
  // released the player. True when a drawn hand is over and the table leaves for the bet table.
  bool Step(float delta, bool cantoOdds);

 private:
  // Adds delta to the wait; true on the first frame the wait reaches limit.
  bool Timed(float delta, float limit);
  void TurnSetUp();
  void DealEnded();
  void ReOpenEnded();
  void ReadyTimedOut();
  void DiscardDrawnCard();

  TableTurn& turn_;
  TableLayout& layout_;
  ITableScene& scene_;
  TableCommands& commands_;
  CardAnimate& cardAni_;
};

}  // namespace mj
