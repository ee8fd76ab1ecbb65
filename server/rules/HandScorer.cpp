#include "server/rules/HandScorer.h"

namespace mj::server {

Result<HandScore> HandScorer::Score(const Hand&, const WinContext&) {
  return Error("not complete");
}

HandScore HandScorer::ScoreReading(const Hand&, const Reading&, const WinContext&) { return {}; }

}  // namespace mj::server
