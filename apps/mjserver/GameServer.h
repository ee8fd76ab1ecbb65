#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ServerConfig.h"
#include "ServerMetrics.h"
#include "SessionRegistry.h"
#include "core/Result.h"
#include "net/KeyPair.h"
#include "net/ServerHost.h"
#include "server/accounts/AccountService.h"
#include "server/accounts/FailureLimiter.h"
#include "server/accounts/GamesServiceVerifier.h"
#include "server/bettable/Matchmaker.h"
#include "server/bettable/StakeRules.h"
#include "server/lobby/LobbyRules.h"
#include "server/operator/ConsoleCommand.h"
#include "server/session/OperationTable.h"
#include "server/session/RefusalLog.h"
#include "server/session/WorkerPool.h"
#include "server/store/Store.h"
#include "server/table/TableHost.h"
#include "server/tournament/Tournament.h"
#include "server/web/ServerChooser.h"

namespace mj::server {

// The game: one thread pumps the transport, runs the completions of the worker pool, advances
// the timers and applies operations in arrival order. Store work and password hashing go to
// the pool; each session's store work runs one job at a time, in arrival order.
class GameServer : public ServerListener {
 public:
  using Log = std::function<void(const std::string&)>;
  struct Clock {
    std::function<std::int64_t()> nowMs;       // monotonic, for timers
    std::function<std::int64_t()> nowSeconds;  // Unix time, for the store and tournaments
  };
  static Clock SystemClock();

  // passwordKey: the key of the device passwords' hashes (KeyFile::LoadOrCreateSecret).
  // Where each hand's seed comes from: the system's generator; a test may fix them.
  using Seeds = std::function<SeedRandom::Seed()>;

  static Result<std::unique_ptr<GameServer>> Create(const ServerConfig& config, Store& store,
                                                    KeyPair keyPair,
                                                    const DevicePasswords::Key& passwordKey,
                                                    Log log, Clock clock = SystemClock(),
                                                    Seeds seeds = SeedRandom::Fresh);
  ~GameServer() override;

  std::uint16_t Port() const { return host_->Port(); }
  // One turn of the loop: the transport (waiting up to timeoutMs), completions, timers.
  void Step(int timeoutMs);
  // Steps until RequestStop (from any thread, a signal handler's flag included), then
  // finishes the store work already accepted.
  void Run(const std::atomic<bool>& stop);
  void Shutdown();

  std::size_t OnlineCount() const { return sessions_.OnlineCount(); }
  // The live game servers sharing the store, refreshed with each heartbeat, for the web host.
  ServerChooser& servers() { return servers_; }
  const ConsoleState& console() const { return console_; }
  // Read from any thread: the web host's /metrics renders it.
  const ServerMetrics& metrics() const { return metrics_; }

  // ServerListener
  void OnPeerConnected(SessionId session) override;
  void OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                   bool encrypted) override;
  void OnPeerDisconnected(SessionId session) override;
  void OnRefused(SessionId session, const std::string& why) override;

 private:
  using Place = SessionRegistry::Place;
  using Player = SessionRegistry::Player;
  // Store work runs one job at a time per line, in arrival order. A line is the account's once
  // signed in (so it outlives the session: queued writes still run after a drop), the
  // session's before.
  using StoreKey = std::uint64_t;
  struct StoreLine {
    bool busy = false;
    std::deque<WorkerPool::Job> jobs;
  };

  GameServer(const ServerConfig& config, Store& store, const DevicePasswords::Key& passwordKey,
             Log log, Clock clock, Seeds seeds);

  using Refusal = ServerMetrics::Refusal;
  void Refuse(SessionId session, std::uint8_t code, std::uint8_t sub, Refusal reason,
              const std::string& why);
  // A table move the table refused, why in its words.
  void RefuseMove(SessionId session, std::uint8_t code, const std::string& why);
  void RefuseNoStoreAnswer(SessionId session, std::uint8_t code, std::uint8_t sub);
  void Send(SessionId session, std::uint8_t code, const ParameterTable& params);
  Player* Find(SessionId session);
  // Runs job on the pool after the earlier store work of the session's line; its completion
  // runs on the game thread only if the session is still there. The job runs either way. Its
  // time counts for purpose (without one: the family of the operation being dispatched), and
  // that operation is answered when the completion has run.
  void StoreWork(SessionId session, std::function<std::function<void(Player&)>()> job);
  void StoreWork(SessionId session, ServerMetrics::Purpose purpose,
                 std::function<std::function<void(Player&)>()> job);
  void StartNext(StoreKey key);
  StoreKey KeyOf(SessionId session, const Player& p) const;
  // On the pool: the change, or nothing with the failure queued for the log.
  std::optional<Wallet> ChangeWalletOrReport(AccountId id, const WalletChange& change);
  // The failures the pool reported, into the log (game thread).
  void LogFailures();
  // A store write that failed: logged as an error with the account and what it was for.
  void StoreFailed(AccountId account, const std::string& what, const std::string& why);

  void RegisterOperations();
  // The handlers of the operation table, by family; each is called only in a place its entry
  // allows.
  void OnRegister(SessionId session, Player& p, const ParameterTable& params, bool encrypted);
  void OnLogin(SessionId session, Player& p, const ParameterTable& params, bool encrypted);
  // A login refused with its reason (counted); SendLoginRefusal answers without counting it.
  void RefuseLogin(SessionId session, std::uint8_t reason, std::int32_t minutes = 0);
  void SendLoginRefusal(SessionId session, std::uint8_t reason, std::int32_t minutes);
  void FinishLogin(SessionId session, Player& p, const Account& account, bool claimed,
                   const std::optional<AwayHand>& away);
  // Keeps the result of a hand for the account's next login, on the account's store line.
  void KeepAwayHand(AccountId id, const AwayHand& away);
  // Runs job on the pool after the account's earlier store work; its completion on the game
  // thread.
  void AccountWork(AccountId id, std::function<std::function<void()>()> job);
  // Gives the account's session row up, unless it is signed in here or holds a seat in a
  // running hand here (the row then waits for the hand's end).
  void ReleaseSessionRow(AccountId id);
  void ReplaceSession(SessionId old, AccountId id);
  std::string OpenHandsPath() const;
  void VoidLastRunsHands();
  void WriteOpenHands();
  void OnRedGemAward(SessionId session, Player& p, const ParameterTable& params, bool);
  void OnLobbyVideoReward(SessionId session, Player& p, const ParameterTable& params, bool);
  void OnLeaveTable(SessionId session, Player& p, const ParameterTable& params, bool);
  void OnRequestAccess(SessionId session, Player& p, const ParameterTable& params, bool);
  void OnRequestSeat(SessionId session, Player& p, const ParameterTable& params, bool);
  void OnLeaveBetTable(SessionId session, Player& p, const ParameterTable& params, bool);
  void OnBetTableVideoReward(SessionId session, Player& p, const ParameterTable& params, bool);
  void OnTable(SessionId session, Player& p, const ParameterTable& params, bool);
  TableEngine::Config TableConfig(const Player& p, std::int32_t stake, bool bigSlam) const;
  void Settle(const TableHost::Settlement& done);
  void FinishHand(const TableHost::Settlement& done, const HandResult& hand,
                  const Result<HandSettled>& settled);
  // The session of an account signed in here (0: none).
  SessionId SessionOf(AccountId account) const;
  void OnTournament(SessionId session, Player& p, const ParameterTable& params, bool);
  void OnConsole(SessionId session, Player& p, const ParameterTable& params, bool);
  void SendAccess(SessionId session, Player& p);
  void SendStatusReport(SessionId session);
  void Broadcast(const std::string& text);
  void Tick();
  void PublishLevels();

  ServerConfig config_;
  ServerMetrics metrics_;
  Store& store_;
  Log log_;
  Clock clock_;
  std::unique_ptr<ServerHost> host_;
  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<GamesServiceVerifier> verifier_;  // null: games-service logins are off
  AccountService accounts_;
  LobbyRules lobby_;
  StakeRules stakes_;
  Tournament tournament_;
  Matchmaker matchmaker_;
  FailureLimiter addressAttempts_;  // every login attempt, counted when it starts
  FailureLimiter accountAttempts_;
  FailureLimiter registrations_;
  RefusalLog refusals_;
  OperationTable operations_;
  ConsoleState console_;
  TableHost tables_;
  ServerChooser servers_;
  std::uint64_t handsEnded_ = 0;
  bool maintenanceDone_ = false;
  std::int64_t lastSweepMs_ = 0;
  std::int64_t lastHeartbeatMs_ = 0;
  std::int64_t lastPublishMs_ = 0;
  SessionRegistry sessions_;
  // Sessions not logged in yet, by the time their sign-in deadline ends.
  std::deque<std::pair<std::int64_t, SessionId>> signInDue_;
  std::unordered_map<StoreKey, StoreLine> storeLines_;
  // Accounts with a release of their session row queued, and how many.
  std::unordered_map<AccountId, int> releasing_;
  std::mutex failuresMutex_;
  std::vector<std::string> failures_;
  bool shutDown_ = false;
};

}  // namespace mj::server
