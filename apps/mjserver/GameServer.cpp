/*
 * Runs the game server's loop and ties its parts together. The host's callbacks pass peers to
 * signIn_ and operations to the Operations table; the families answer through Send and Drop, which
 * lead back to the host. Store work runs on the pool and its completions come back on the loop
 * thread in Step, followed by the timers. Create must succeed before anything is sent or stepped,
 * since host_ is set only there. Shutdown drains the store work before it releases the server's
 * session rows.
 */
#include "GameServer.h"

#include <array>
#include <utility>

#include "server/accounts/IdTokenVerifier.h"
#include "server/bots/TableBot.h"

namespace mj::server {
namespace {

// How often the levels (sessions by place, tables) are handed to the metrics.
constexpr std::int64_t kPublishMs = 250;

// A null result means there is no games service to verify against, which is what an empty key asks
// for.
std::unique_ptr<GamesServiceVerifier> MakeVerifier(const ServerConfig& config) {
  if (config.gamesServiceKey.empty()) return nullptr;
  const auto key = KeyPair::ParsePublicKeyHex(config.gamesServiceKey);
  if (!key) return nullptr;  // the configuration check refused it already
  return std::make_unique<IdTokenVerifier>(*key, config.gamesServiceAudience);
}

}  // namespace

// Members are built in the order the class declares them, which matters here: refusals_ copies log
// before ctx_ moves it away, and ctx_ has to exist before the families that refer to it. ctx_
// receives this object as its Outbox while host_ is still null, so no family may send from its
// constructor.
GameServer::GameServer(const ServerConfig& config, Store& store,
                       const DevicePasswords::Key& passwordKey, Log log, Clock clock, Seeds seeds)
    : config_(config),
      store_(store),
      pool_(config.WorkerCount()),
      refusals_(log, config.refusalLogLinesPerMinute),
      lines_(pool_, sessions_, metrics_),
      ctx_(config_, std::move(clock), std::move(log), *this, sessions_, lines_, metrics_, refusals_,
           store, pool_),
      operations_(ctx_),
      tournament_(ctx_),
      console_(ctx_, tournament_.rules()),
      heartbeat_(ctx_),
      hands_(ctx_, tournament_.rules(), TableBot::Factory(), std::move(seeds)),
      betTable_(ctx_, console_.state(), hands_),
      signIn_(ctx_, passwordKey, MakeVerifier(config), console_.state(), hands_, betTable_),
      lobby_(ctx_, hands_, betTable_) {
  // hands_ is built before signIn_ and betTable_, which take it in their constructors, so its own
  // links to them can be set only now.
  hands_.Connect(signIn_, betTable_);
  signIn_.Register(operations_);
  lobby_.Register(operations_);
  betTable_.Register(operations_);
  hands_.Register(operations_);
  tournament_.Register(operations_);
  console_.Register(operations_);
}

// The order is the point here: leftover rows are released and the last run's hands voided before
// the host exists, so no new player can arrive in between. On an error the half-built server is
// destroyed, and its Shutdown does nothing because host_ is null.
Result<std::unique_ptr<GameServer>> GameServer::Create(const ServerConfig& config, Store& store,
                                                       KeyPair keyPair,
                                                       const DevicePasswords::Key& passwordKey,
                                                       Log log, Clock clock, Seeds seeds) {
  std::unique_ptr<GameServer> server(new GameServer(config, store, passwordKey, std::move(log),
                                                    std::move(clock), std::move(seeds)));
  // Rows a previous run of this server left when it stopped without releasing them.
  if (auto released = store.ReleaseServerSessions(config.serverId); !released) {
    return released.error();
  }
  server->hands_.VoidLastRunsHands();
  ServerHostSettings settings;
  settings.keyPair = std::move(keyPair);
  settings.bindAddress = config.bindAddress;
  settings.port = config.port;
  settings.maxPeers = config.maxSessions;
  settings.maxPeersPerAddress = config.maxSessionsPerAddress;
  auto host = ServerHost::Create(std::move(settings), *server);
  if (!host) return host.error();
  server->host_ = std::move(host).value();
  // The port is read back from the host rather than taken from the configuration, which also
  // allows 0.
  server->heartbeat_.SetPort(server->host_->Port());
  return server;
}

GameServer::~GameServer() { Shutdown(); }

// Operations that arrive are dispatched inside Service, so they run before this turn's completions
// and timers. Everything here shares the loop thread: a slow handler delays all the rest.
void GameServer::Step(int timeoutMs) {
  host_->Service(timeoutMs);
  pool_.DrainCompletions();
  ctx_.LogPoolFailures();
  Tick();
}

// Each turn waits at most 2 ms for traffic, so the flag is seen soon after it is set. Shutdown
// runs on this same thread once the loop has ended.
void GameServer::Run(const std::atomic<bool>& stop) {
  while (!stop.load()) Step(2);
  Shutdown();
}

void GameServer::Shutdown() {
  // Run and the destructor both call this, so a second call returns at once. So does a call on a
  // server whose Create failed before it had a host.
  if (shutDown_ || !host_) return;
  shutDown_ = true;
  // Store work already accepted finishes, the queued lines included; its answers still go out.
  while (!lines_.Idle() || pool_.Pending() != 0) {
    pool_.WaitForCompletion(50);
    // Completions run here and may lead to more store work, so both conditions are looked at again
    // after each round.
    pool_.DrainCompletions();
  }
  pool_.Shutdown();
  // Picks up completions that became ready between the last drain and the end of the pool.
  pool_.DrainCompletions();
  ctx_.LogPoolFailures();
  // One more pass without waiting, so that answers written by the last completions leave.
  host_->Service(0);
  // Comes last, when no store work is left that could still depend on these rows. A failure is
  // only logged; Create releases the rows again at the next start under the same server id.
  if (auto released = store_.ReleaseServerSessions(config_.serverId); !released) {
    ctx_.Log("releasing the session rows failed: " + released.error().message());
  }
}

bool GameServer::Send(SessionId session, std::uint8_t code, const ParameterTable& params) {
  return host_->SendEvent(session, code, params);
}

void GameServer::Drop(SessionId session) { host_->Drop(session); }

void GameServer::OnPeerConnected(SessionId session) {
  // The session is entered in the registry first, since signIn_ is handed the result of Add.
  signIn_.Connected(session, sessions_.Add(session, host_->PeerAddress(session)));
}

// The registry is not touched here; what follows from a lost peer is left to signIn_.
void GameServer::OnPeerDisconnected(SessionId session) { signIn_.Disconnected(session); }

void GameServer::OnRefused(SessionId session, const std::string& why) {
  ctx_.Log("transport refused session " + std::to_string(session) + ": " + why);
}

void GameServer::OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                             bool encrypted) {
  operations_.Dispatch(session, code, params, encrypted);
}

void GameServer::PublishLevels() {
  // A place is used as an array index below. This stops the build if a place is added after
  // kSeated, or kPlaces changes, without the other following.
  static_assert(static_cast<std::size_t>(SessionRegistry::Place::kSeated) + 1 ==
                ServerMetrics::kPlaces);
  // Counted afresh each time, so there are no running totals to keep right as players move between
  // places.
  std::array<std::int64_t, ServerMetrics::kPlaces> places{};
  sessions_.ForEach([&places](SessionId, SessionRegistry::Player& p) {
    ++places[static_cast<std::size_t>(p.place)];
  });
  metrics_.Publish(places, hands_.Tables());
}

void GameServer::Tick() {
  // One reading of the clock serves all the families, so they agree on the time within a turn.
  const std::int64_t now = ctx_.NowMs();
  betTable_.Tick(now);
  hands_.Tick(now);
  signIn_.Tick(now);
  console_.Tick(now);
  heartbeat_.Tick(now);
  // Measured from the last publication, with no catching up: after one at 1000 ms, a tick at 1249
  // skips and one at 1252 publishes, and the next is due at 1502.
  if (now - lastPublishMs_ >= kPublishMs) {
    lastPublishMs_ = now;
    PublishLevels();
  }
}

}  // namespace mj::server
