#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "ServerConfig.h"
#include "core/Result.h"
#include "net/KeyPair.h"
#include "net/ServerHost.h"
#include "server/accounts/AccountService.h"
#include "server/accounts/FailureLimiter.h"
#include "server/accounts/GamesServiceVerifier.h"
#include "server/bettable/Matchmaker.h"
#include "server/bettable/StakeRules.h"
#include "server/table/TableHost.h"
#include "server/lobby/LobbyRules.h"
#include "server/operator/ConsoleCommand.h"
#include "server/session/RefusalLog.h"
#include "server/session/WorkerPool.h"
#include "server/store/Store.h"
#include "server/tournament/Tournament.h"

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

  static Result<std::unique_ptr<GameServer>> Create(const ServerConfig& config, Store& store,
                                                    KeyPair keyPair, Log log,
                                                    Clock clock = SystemClock());
  ~GameServer() override;

  std::uint16_t Port() const { return host_->Port(); }
  // One turn of the loop: the transport (waiting up to timeoutMs), completions, timers.
  void Step(int timeoutMs);
  // Steps until RequestStop (from any thread, a signal handler's flag included), then
  // finishes the store work already accepted.
  void Run(const std::atomic<bool>& stop);
  void Shutdown();

  std::size_t OnlineCount() const { return online_.size(); }
  const ConsoleState& console() const { return console_; }

  // ServerListener
  void OnPeerConnected(SessionId session) override;
  void OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                   bool encrypted) override;
  void OnPeerDisconnected(SessionId session) override;
  void OnRefused(SessionId session, const std::string& why) override;

 private:
  enum class Place { kSignIn, kLobby, kBetTable, kQueued, kSeated };
  struct Player {
    std::string address;
    Place place = Place::kSignIn;
    bool signingIn = false;  // a registration or login is being worked on
    AccountId account = 0;
    bool isOperator = false;
    std::string nickname;
    Wallet wallet;  // the last the store reported
    bool bigSlam = false;
    std::int32_t stake = 0;
    bool storeBusy = false;
    std::deque<WorkerPool::Job> storeQueue;
  };

  GameServer(const ServerConfig& config, Store& store, Log log, Clock clock);

  void Refuse(SessionId session, std::uint8_t code, std::uint8_t sub, const std::string& why);
  void Send(SessionId session, std::uint8_t code, const ParameterTable& params);
  Player* Find(SessionId session);
  // Runs job on the pool after the session's earlier store work; its completion runs on the
  // game thread only if the session is still there.
  void StoreWork(SessionId session, std::function<std::function<void(Player&)>()> job);
  void StartNext(SessionId session);

  void OnRegister(SessionId session, Player& p, const ParameterTable& params, bool encrypted);
  void OnLogin(SessionId session, Player& p, const ParameterTable& params, bool encrypted);
  void RefuseLogin(SessionId session, std::uint8_t reason, std::int32_t minutes = 0);
  void FinishLogin(SessionId session, Player& p, const Account& account, bool claimed);
  void OnLobby(SessionId session, Player& p, std::uint8_t sub);
  void OnBetTable(SessionId session, Player& p, std::uint8_t sub, const ParameterTable& params);
  void OnTable(SessionId session, Player& p, std::uint8_t sub, const ParameterTable& params);
  TableEngine::Config TableConfig(const Player& p, std::int32_t stake, bool bigSlam) const;
  void Settle(const TableHost::Settlement& done);
  void OnTournament(SessionId session, Player& p, std::uint8_t sub);
  void OnConsole(SessionId session, Player& p, const ParameterTable& params);
  void SendAccess(SessionId session, Player& p);
  void SendStatusReport(SessionId session);
  void Broadcast(const std::string& text);
  void Tick();

  ServerConfig config_;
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
  FailureLimiter addressFailures_;
  FailureLimiter accountFailures_;
  FailureLimiter registrations_;
  RefusalLog refusals_;
  ConsoleState console_;
  TableHost tables_;
  std::uint64_t handsEnded_ = 0;
  bool maintenanceDone_ = false;
  std::int64_t lastSweepMs_ = 0;
  std::int64_t lastHeartbeatMs_ = 0;
  std::unordered_map<SessionId, Player> players_;
  std::unordered_map<AccountId, SessionId> online_;
  bool shutDown_ = false;
};

}  // namespace mj::server
