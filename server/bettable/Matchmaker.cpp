/*
 * Holds waiting sessions in one list in arrival order. A session leaves it by being paired or
 * removed, not by being reported as due a bot.
 */
#include "server/bettable/Matchmaker.h"

#include <algorithm>

namespace mj::server {

bool Matchmaker::Enqueue(SessionId session, std::int32_t stake, bool bigSlam, std::int64_t nowMs,
                         std::optional<Pair>* paired) {
  paired->reset();
  if (IsQueued(session)) return false;
  // New entries go to the back, so the first match is the one that waited longest.
  auto partner = std::find_if(queue_.begin(), queue_.end(), [&](const Entry& e) {
    return e.stake == stake && e.bigSlam == bigSlam;
  });
  if (partner != queue_.end()) {
    *paired = Pair{partner->session, session, stake, bigSlam};
    queue_.erase(partner);
    return true;
  }
  queue_.push_back({session, stake, bigSlam, nowMs, false});
  return true;
}

bool Matchmaker::Remove(SessionId session) {
  const auto before = queue_.size();
  queue_.remove_if([session](const Entry& e) { return e.session == session; });
  return queue_.size() != before;
}

bool Matchmaker::IsQueued(SessionId session) const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [session](const Entry& e) { return e.session == session; });
}

std::vector<SessionId> Matchmaker::BotsDue(std::int64_t nowMs) {
  std::vector<SessionId> due;
  for (Entry& e : queue_) {
    // The flag keeps later calls from repeating the session, while its entry stays queued and can
    // still be paired until Remove is called.
    if (!e.botReported && nowMs - e.since >= botWaitMs_) {
      e.botReported = true;
      due.push_back(e.session);
    }
  }
  return due;
}

}  // namespace mj::server
