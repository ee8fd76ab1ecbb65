#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "core/SessionId.h"

namespace mj::server {

// Pairs people waiting at the same stake and table kind, first come first served; a person
// left alone for the configured wait is due a bot. Game thread only; time is passed in.
class Matchmaker {
 public:
  struct Pair {
    SessionId first = 0;
    SessionId second = 0;
    std::int32_t stake = 0;
    bool bigSlam = false;
  };

  explicit Matchmaker(std::int64_t botWaitMs) : botWaitMs_(botWaitMs) {}

  // Queues the session, or pairs it with the one that waited longest at its stake and kind.
  // False when it is queued already.
  bool Enqueue(SessionId session, std::int32_t stake, bool bigSlam, std::int64_t nowMs,
               std::optional<Pair>* paired);
  bool Remove(SessionId session);
  bool IsQueued(SessionId session) const;
  std::size_t Waiting() const { return queue_.size(); }
  // Sessions whose wait ran out since the last call, each reported once.
  std::vector<SessionId> BotsDue(std::int64_t nowMs);

 private:
  struct Entry {
    SessionId session;
    std::int32_t stake;
    bool bigSlam;
    std::int64_t since;
    bool botReported;
  };
  std::int64_t botWaitMs_;
  std::list<Entry> queue_;  // arrival order
};

}  // namespace mj::server
