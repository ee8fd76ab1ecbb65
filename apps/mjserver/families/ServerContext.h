#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Call.h"
#include "ServerClock.h"
#include "ServerConfig.h"
#include "ServerMetrics.h"
#include "SessionRegistry.h"
#include "StoreLines.h"
#include "protocol/MessageRecord.h"
#include "server/session/Outbox.h"
#include "server/session/RefusalLog.h"
#include "server/session/WorkerPool.h"
#include "server/store/Store.h"

namespace mj::server {

// What every operation family works over: the configuration, the clock, the log, the way out
// to the sessions (send and drop), the session registry, the store and its lines, the worker
// pool, the metrics and the refusal log. Game thread, except where a member says otherwise.
class ServerContext {
 public:
  using LogSink = std::function<void(const std::string&)>;
  using Player = SessionRegistry::Player;
  using Refusal = ServerMetrics::Refusal;

  ServerContext(const ServerConfig& config, ServerClock clock, LogSink log, Outbox& outbox,
                SessionRegistry& sessions, StoreLines& lines, ServerMetrics& metrics,
                RefusalLog& refusals, Store& store, WorkerPool& pool)
      : config_(config),
        clock_(std::move(clock)),
        log_(std::move(log)),
        outbox_(outbox),
        sessions_(sessions),
        lines_(lines),
        metrics_(metrics),
        refusals_(refusals),
        store_(store),
        pool_(pool) {}
  ServerContext(const ServerContext&) = delete;
  ServerContext& operator=(const ServerContext&) = delete;

  const ServerConfig& config() const { return config_; }
  // Any thread.
  std::int64_t NowMs() const { return clock_.nowMs(); }
  std::int64_t NowSeconds() const { return clock_.nowSeconds(); }
  void Log(const std::string& line) const { log_(line); }
  SessionRegistry& sessions() { return sessions_; }
  const SessionRegistry& sessions() const { return sessions_; }
  // Any thread: the store and the metrics are.
  ServerMetrics& metrics() { return metrics_; }
  Store& store() { return store_; }
  WorkerPool& pool() { return pool_; }
  RefusalLog& refusals() { return refusals_; }

  void Send(SessionId session, std::uint8_t code, const ParameterTable& params) {
    outbox_.Send(session, code, params);
  }
  // A message record, under its own code.
  template <class R>
  void Send(SessionId session, const R& record) {
    outbox_.Send(session, R::kCode, MessageRecord::Encode(record));
  }
  void Drop(SessionId session) { outbox_.Drop(session); }

  // Counted by reason, logged once per kind; a session refused too often is dropped.
  void Refuse(SessionId session, std::uint8_t code, std::uint8_t sub, Refusal reason,
              const std::string& why);
  void RefuseNoStoreAnswer(SessionId session, std::uint8_t code, std::uint8_t sub);

  // Store work on the session's line, booked for the row's purpose; it takes the operation's
  // timing over, so the operation is observed when the completion has run.
  void StoreWork(Call& call, StoreLines::SessionJob job) {
    lines_.ForSession(call.session, call.purpose, std::exchange(call.timing, std::nullopt),
                      std::move(job));
  }
  // Store work that no operation waits on (or one handed on: timing).
  void StoreWork(SessionId session, StorePurpose purpose,
                 std::optional<ServerMetrics::Timing> timing, StoreLines::SessionJob job) {
    lines_.ForSession(session, purpose, std::move(timing), std::move(job));
  }
  void AccountWork(AccountId id, StoreLines::AccountJob job) {
    lines_.ForAccount(id, std::move(job));
  }

  // A store write that failed: logged as an error with the account and what it was for.
  void StoreFailed(AccountId account, const std::string& what, const std::string& why) const;
  // On the pool: the change, or nothing with the failure kept for the log.
  std::optional<Wallet> ChangeWalletOrReport(AccountId id, const WalletChange& change);
  // The failures the pool kept, into the log (game thread).
  void LogPoolFailures();

 private:
  const ServerConfig& config_;
  ServerClock clock_;
  LogSink log_;
  Outbox& outbox_;
  SessionRegistry& sessions_;
  StoreLines& lines_;
  ServerMetrics& metrics_;
  RefusalLog& refusals_;
  Store& store_;
  WorkerPool& pool_;
  std::mutex failuresMutex_;
  std::vector<std::string> failures_;
};

}  // namespace mj::server
