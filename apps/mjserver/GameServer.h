#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ServerConfig.h"
#include "ServerMetrics.h"
#include "SessionRegistry.h"
#include "core/Result.h"
#include "families/BetTableFamily.h"
#include "families/ConsoleFamily.h"
#include "families/HandsFamily.h"
#include "families/HeartbeatFamily.h"
#include "families/LobbyFamily.h"
#include "families/Operations.h"
#include "families/ServerClock.h"
#include "families/ServerContext.h"
#include "families/SignInFamily.h"
#include "families/StoreLines.h"
#include "families/TournamentFamily.h"
#include "net/KeyPair.h"
#include "net/ServerHost.h"
#include "server/accounts/DevicePasswords.h"
#include "server/session/Outbox.h"
#include "server/session/RefusalLog.h"
#include "server/session/WorkerPool.h"
#include "server/store/Store.h"
#include "server/web/ServerChooser.h"

namespace mj::server {

// The game's composition root: it owns the transport, the worker pool and the shared context,
// wires the operation families together, dispatches each operation through their one table,
// and runs the loop. One thread pumps the transport, runs the completions of the worker pool,
// advances the families' timers and applies operations in arrival order.
class GameServer : public ServerListener, private Outbox {
 public:
  using Log = ServerContext::LogSink;
  using Clock = ServerClock;
  static Clock SystemClock() { return ServerClock::System(); }

  // passwordKey: the key of the device passwords' hashes (KeyFile::LoadOrCreateSecret).
  // Where each hand's seed comes from: the system's generator; a test may fix them.
  using Seeds = HandsFamily::Seeds;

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
  ServerChooser& servers() { return heartbeat_.servers(); }
  const ConsoleState& console() const { return console_.state(); }
  // Read from any thread: the web host's /metrics renders it.
  const ServerMetrics& metrics() const { return metrics_; }

  // ServerListener
  void OnPeerConnected(SessionId session) override;
  void OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                   bool encrypted) override;
  void OnPeerDisconnected(SessionId session) override;
  void OnRefused(SessionId session, const std::string& why) override;

 private:
  GameServer(const ServerConfig& config, Store& store, const DevicePasswords::Key& passwordKey,
             Log log, Clock clock, Seeds seeds);

  // Outbox: the families' way to the sessions.
  bool Send(SessionId session, std::uint8_t code, const ParameterTable& params) override;
  void Drop(SessionId session) override;

  void Tick();
  // The levels (sessions by place, tables), handed to the metrics a few times a second.
  void PublishLevels();

  ServerConfig config_;
  ServerMetrics metrics_;
  Store& store_;
  std::unique_ptr<ServerHost> host_;
  WorkerPool pool_;
  SessionRegistry sessions_;
  RefusalLog refusals_;
  StoreLines lines_;
  ServerContext ctx_;
  Operations operations_;
  // The families, each over the context; those a family calls are built before it.
  TournamentFamily tournament_;
  ConsoleFamily console_;
  HeartbeatFamily heartbeat_;
  HandsFamily hands_;
  BetTableFamily betTable_;
  SignInFamily signIn_;
  LobbyFamily lobby_;
  std::int64_t lastPublishMs_ = 0;
  bool shutDown_ = false;
};

}  // namespace mj::server
