#pragma once

#include "core/Result.h"
#include "server/rules/Hand.h"
#include "server/rules/HandScore.h"
#include "server/rules/WinContext.h"

namespace mj::server {

// Scores a complete hand: every pattern and limit of each reading, the replacements (二盃口
// over 一盃口, 清一色 over 混一色, 雙立直 over 立直), and the reading (and place of the
// winning card in it) with the most han; 推倒胡 only when none of them scores any pattern.
class HandScorer {
 public:
  // hand: the winner's 14 cards with context.winningCard among them. Refuses a hand that is
  // not complete (with the thirteen-unrelated hand only on a first draw).
  static Result<HandScore> Score(const Hand& hand, const WinContext& context);
};

}  // namespace mj::server
