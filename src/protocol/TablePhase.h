#pragma once

#include <cstdint>

namespace mj {

// What a table waits for. The table's rows of legal moves (TableMoveRows) say in which phase
// each move may come.
enum class TablePhase : std::uint8_t {
  kWaitReady,    // both seats' ready messages
  kExchange,     // both seats' exchanges
  kTurn,         // the actor's own-turn choice after a draw
  kClaim,        // the actor's answer to a discard or an added kong
  kMagic,        // the actor's magic card
  kOpportunity,  // the actor's last-opportunity answer
  kEnded,
};

}  // namespace mj
