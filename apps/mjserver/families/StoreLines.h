#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

#include "ServerMetrics.h"
#include "SessionRegistry.h"
#include "core/SessionId.h"
#include "server/session/StorePurpose.h"
#include "server/session/WorkerPool.h"
#include "server/store/StoreTypes.h"

namespace mj::server {

// Store work, one job at a time per line and in arrival order, so that an account's answers
// keep their order. A line is the account's once its session signed in (so it outlives the
// session: work queued before a drop still runs), the session's before. A job runs on the
// worker pool, or here when the pool no longer takes work (stopping); what it returns runs on
// the game thread (the pool's DrainCompletions), and then the line's next job starts.
class StoreLines {
 public:
  using Player = SessionRegistry::Player;
  // Runs on the pool; returns what the game thread does with the session's player.
  using SessionJob = std::function<std::function<void(Player&)>()>;
  using AccountJob = std::function<std::function<void()>()>;

  StoreLines(WorkerPool& pool, SessionRegistry& sessions, ServerMetrics& metrics)
      : pool_(pool), sessions_(sessions), metrics_(metrics) {}

  // After the earlier work of the session's line; nothing when the session is gone. The job is
  // timed for purpose; its completion runs only if the session is still there, and then the
  // operation's timing, if given, is observed.
  void ForSession(SessionId session, StorePurpose purpose,
                  std::optional<ServerMetrics::Timing> timing, SessionJob job);
  // After the account's earlier work; its completion runs whatever became of the sessions.
  void ForAccount(AccountId id, AccountJob job);
  // No line holds work, queued or running.
  bool Idle() const { return lines_.empty(); }

 private:
  using Key = std::uint64_t;
  struct Line {
    bool busy = false;
    std::deque<WorkerPool::Job> jobs;
  };
  void Queue(Key key, WorkerPool::Job job);
  // The line's job is done (game thread): the next one may start.
  void Done(Key key);
  void StartNext(Key key);

  WorkerPool& pool_;
  SessionRegistry& sessions_;
  ServerMetrics& metrics_;
  std::unordered_map<Key, Line> lines_;
};

}  // namespace mj::server
