/*
 * Keeps store work in order per key: Queue appends a job, and StartNext hands the front one to the
 * pool when its line is not busy. The completion ends in Done, which frees the line and starts the
 * next job. The map of lines has no lock of its own, so queueing and completions belong on the
 * game thread.
 */
#include "StoreLines.h"

#include <utility>

namespace mj::server {

void StoreLines::ForSession(SessionId session, StorePurpose purpose,
                            std::optional<ServerMetrics::Timing> timing, SessionJob job) {
  const Player* p = sessions_.Find(session);
  if (p == nullptr) return;
  constexpr Key kSessionLine = Key{1} << 63;
  const Key key = p->account != 0 ? static_cast<Key>(p->account) : (kSessionLine | session);
  Queue(key,
        [this, key, session, purpose, timing, job = std::move(job)]() -> WorkerPool::Completion {
          auto apply = metrics_.TimeStore(purpose, job);
          return [this, key, session, timing, apply = std::move(apply)] {
            Player* player = sessions_.Find(session);
            if (player != nullptr && apply) apply(*player);
            if (timing) metrics_.Answered(*timing);
            // Runs even when the session has gone; otherwise the line would stay busy and its
            // later jobs would never start.
            Done(key);
          };
        });
}

void StoreLines::ForAccount(AccountId id, AccountJob job) {
  const auto key = static_cast<Key>(id);
  Queue(key, [this, key, job = std::move(job)]() -> WorkerPool::Completion {
    auto apply = job();
    return [this, key, apply = std::move(apply)] {
      if (apply) apply();
      Done(key);
    };
  });
}

void StoreLines::Queue(Key key, WorkerPool::Job job) {
  lines_[key].jobs.push_back(std::move(job));
  StartNext(key);
}

void StoreLines::Done(Key key) {
  if (auto line = lines_.find(key); line != lines_.end()) line->second.busy = false;
  StartNext(key);
}

void StoreLines::StartNext(Key key) {
  auto it = lines_.find(key);
  if (it == lines_.end() || it->second.busy) return;
  Line& line = it->second;
  if (line.jobs.empty()) {
    // Dropping a drained line is what lets Idle() become true.
    lines_.erase(it);
    return;
  }
  WorkerPool::Job job = std::move(line.jobs.front());
  line.jobs.pop_front();
  line.busy = true;
  if (pool_.Submit(job)) return;
  // The pool no longer takes work (stopping): run it here rather than drop it.
  if (auto done = job()) done();
}

}  // namespace mj::server
