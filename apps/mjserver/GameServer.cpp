#include "GameServer.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "protocol/ServerCode.h"
#include "server/accounts/IdTokenVerifier.h"
#include "server/accounts/LoginReason.h"
#include "server/accounts/PasswordHasher.h"
#include "server/bots/TableBot.h"

namespace mj::server {
namespace {

using SC = ServerCode;

ParameterTable SubCode(std::uint8_t sub) {
  ParameterTable t;
  t.Set(SC::kSubCodeKey, sub);
  return t;
}

// Another server's session row counts as live while its heartbeat is this recent.
// How often the levels (sessions by place, tables) are handed to the metrics.
constexpr std::int64_t kPublishMs = 250;

std::string AddressKey(const std::string& address) { return "address " + address; }

std::unique_ptr<GamesServiceVerifier> MakeVerifier(const ServerConfig& config) {
  if (config.gamesServiceKey.empty()) return nullptr;
  const auto key = KeyPair::ParsePublicKeyHex(config.gamesServiceKey);
  if (!key) return nullptr;  // the configuration check refused it already
  return std::make_unique<IdTokenVerifier>(*key, config.gamesServiceAudience);
}

}  // namespace

GameServer::Clock GameServer::SystemClock() {
  return {[] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
          },
          [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
          }};
}

GameServer::GameServer(const ServerConfig& config, Store& store,
                       const DevicePasswords::Key& passwordKey, Log log, Clock clock, Seeds seeds)
    : config_(config),
      store_(store),
      log_(std::move(log)),
      clock_(std::move(clock)),
      verifier_(MakeVerifier(config)),
      accounts_(store, config.accounts, verifier_.get(), DevicePasswords(passwordKey)),
      lobby_(config.lobby),
      stakes_(config.stakes),
      tournament_(config.tournament),
      matchmaker_(config.botWaitMs),
      addressAttempts_(config.loginFailuresPerAddress, config.loginFailureWindowSeconds * 1000),
      accountAttempts_(config.loginFailuresPerAccount, config.loginFailureWindowSeconds * 1000),
      registrations_(config.registrationsPerAddress, config.loginFailureWindowSeconds * 1000),
      refusals_([this](const std::string& line) { log_(line); }, config.refusalLogLinesPerMinute),
      // The tables' seats are held by accounts.
      tables_(TableHost::Sinks{
                  [this](TableHost::Session account, const ParameterTable& event) {
                    const SessionId session = SessionOf(static_cast<AccountId>(account));
                    if (session != 0) Send(session, SC::Ev::kTable, event);
                  },
                  [this](TableHost::Session account, std::uint8_t code, const std::string& why) {
                    const SessionId session = SessionOf(static_cast<AccountId>(account));
                    if (session != 0) RefuseMove(session, code, why);
                  },
                  [this](const TableHost::Settlement& done) { Settle(done); },
                  [this](TableHost::Session account, std::size_t inputs) {
                    log_("account " + std::to_string(account) +
                         ": back at its hand, snapshot after " + std::to_string(inputs) +
                         " logged inputs");
                  }},
              TableBot::Factory(), std::move(seeds)) {
  RegisterOperations();
  console_.giftEvent = config.giftEvent;
  console_.giftIntervalMinutes = config.giftIntervalMinutes;
  console_.interstitialMode = config.interstitialMode;
}

Result<std::unique_ptr<GameServer>> GameServer::Create(const ServerConfig& config, Store& store,
                                                       KeyPair keyPair,
                                                       const DevicePasswords::Key& passwordKey,
                                                       Log log, Clock clock, Seeds seeds) {
  std::unique_ptr<GameServer> server(
      new GameServer(config, store, passwordKey, std::move(log), clock, std::move(seeds)));
  // Rows a previous run of this server left when it stopped without releasing them.
  if (auto released = store.ReleaseServerSessions(config.serverId); !released) {
    return released.error();
  }
  server->VoidLastRunsHands();
  ServerHostSettings settings;
  settings.keyPair = std::move(keyPair);
  settings.bindAddress = config.bindAddress;
  settings.port = config.port;
  settings.maxPeers = config.maxSessions;
  settings.maxPeersPerAddress = config.maxSessionsPerAddress;
  auto host = ServerHost::Create(std::move(settings), *server);
  if (!host) return host.error();
  server->host_ = std::move(host).value();
  server->pool_ = std::make_unique<WorkerPool>(config.WorkerCount());
  server->lastSweepMs_ = server->clock_.nowMs();
  return server;
}

GameServer::~GameServer() { Shutdown(); }

std::string GameServer::OpenHandsPath() const { return config_.dataDir + "/open-hands"; }

// The accounts of the hands a previous run left running: those hands are void (no coins moved,
// as nothing is settled before its end), and each account is told so at its next login.
void GameServer::VoidLastRunsHands() {
  std::ifstream in(OpenHandsPath());
  if (!in) return;
  std::size_t n = 0;
  for (AccountId id = 0; in >> id;) {
    if (id == 0) continue;
    if (auto put = store_.PutAwayHand(id, AwayHand{SC::AwayResult::kVoid, 0, false}); !put) {
      StoreFailed(id, "void hand of the last run", put.error().message());
    }
    ++n;
  }
  in.close();
  std::error_code ec;
  std::filesystem::remove(OpenHandsPath(), ec);
  if (n > 0) log_(std::to_string(n) + " seats of hands the last run left unfinished are void");
}

// Who holds a seat in a running hand, kept on disk (written whole, then renamed) so that a
// restart can tell them their hand was void. A small file, written as hands open and end.
void GameServer::WriteOpenHands() {
  std::error_code ec;
  std::filesystem::create_directories(config_.dataDir, ec);
  const std::string path = OpenHandsPath();
  const std::vector<TableHost::Session> holders = tables_.Holders();
  if (holders.empty()) {
    std::filesystem::remove(path, ec);
    return;
  }
  {
    std::ofstream out(path + ".part", std::ios::binary | std::ios::trunc);
    for (const TableHost::Session s : holders) out << s << "\n";
    if (!out.flush()) {
      log_("writing " + path + " failed");
      return;
    }
  }
  std::filesystem::rename(path + ".part", path, ec);
  if (ec) log_("writing " + path + " failed: " + ec.message());
}

void GameServer::Step(int timeoutMs) {
  host_->Service(timeoutMs);
  pool_->DrainCompletions();
  LogFailures();
  Tick();
}

void GameServer::LogFailures() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(failuresMutex_);
    lines.swap(failures_);
  }
  for (const auto& line : lines) log_(line);
}

void GameServer::Run(const std::atomic<bool>& stop) {
  while (!stop.load()) Step(2);
  Shutdown();
}

void GameServer::Shutdown() {
  if (shutDown_ || !pool_) return;
  shutDown_ = true;
  // Store work already accepted finishes, the queued lines included; its answers still go out.
  while (!storeLines_.empty() || pool_->Pending() != 0) {
    pool_->WaitForCompletion(50);
    pool_->DrainCompletions();
  }
  pool_->Shutdown();
  pool_->DrainCompletions();
  LogFailures();
  host_->Service(0);
  if (auto released = store_.ReleaseServerSessions(config_.serverId); !released) {
    log_("releasing the session rows failed: " + released.error().message());
  }
}

GameServer::Player* GameServer::Find(SessionId session) { return sessions_.Find(session); }

void GameServer::Send(SessionId session, std::uint8_t code, const ParameterTable& params) {
  host_->SendEvent(session, code, params);
}

void GameServer::Refuse(SessionId session, std::uint8_t code, std::uint8_t sub, Refusal reason,
                        const std::string& why) {
  metrics_.Refused(reason);
  const std::size_t count = refusals_.Refused(session, code, sub, why, clock_.nowMs());
  if (count == config_.maxRefusalsPerSession) {
    log_("session " + std::to_string(session) + ": dropped after " + std::to_string(count) +
         " refused operations");
    host_->Drop(session);
  }
}

void GameServer::RefuseMove(SessionId session, std::uint8_t code, const std::string& why) {
  Refuse(session, SC::Op::kTable, code, ServerMetrics::TableRefusalOf(why), why);
}

void GameServer::RefuseNoStoreAnswer(SessionId session, std::uint8_t code, std::uint8_t sub) {
  Refuse(session, code, sub, Refusal::kStoreFailed, "the store did not answer");
}

SessionId GameServer::SessionOf(AccountId account) const { return sessions_.SessionOf(account); }

GameServer::StoreKey GameServer::KeyOf(SessionId session, const Player& p) const {
  constexpr StoreKey kSessionLine = StoreKey{1} << 63;
  return p.account != 0 ? static_cast<StoreKey>(p.account) : (kSessionLine | session);
}

void GameServer::StoreFailed(AccountId account, const std::string& what, const std::string& why) {
  log_("error: store write failed: account " + std::to_string(account) + ", " + what + ": " + why);
}

std::optional<Wallet> GameServer::ChangeWalletOrReport(AccountId id, const WalletChange& change) {
  auto after = store_.ChangeWallet(id, change);
  if (after) return *after;
  std::string what = "wallet change '" + change.reason + "'";
  for (const auto& [name, amount] : {std::pair<const char*, std::int64_t>{"silver", change.silver},
                                     {"gold", change.gold},
                                     {"red gems", change.redGems}}) {
    if (amount != 0) what += " " + std::string(name) + " " + std::to_string(amount);
  }
  std::lock_guard lock(failuresMutex_);
  failures_.push_back("error: store write failed: account " + std::to_string(id) + ", " + what +
                      ": " + after.error().message());
  return std::nullopt;
}

void GameServer::StoreWork(SessionId session, std::function<std::function<void(Player&)>()> job) {
  StoreWork(session, metrics_.StorePurpose(), std::move(job));
}

void GameServer::StoreWork(SessionId session, ServerMetrics::Purpose purpose,
                           std::function<std::function<void(Player&)>()> job) {
  Player* p = Find(session);
  if (p == nullptr) return;
  const StoreKey key = KeyOf(session, *p);
  storeLines_[key].jobs.push_back([this, key, session, job = std::move(job), purpose,
                                   timing = metrics_.TakeOperation()]() -> WorkerPool::Completion {
    auto apply = metrics_.TimeStore(purpose, job);
    return [this, key, session, apply = std::move(apply), timing] {
      auto line = storeLines_.find(key);
      if (line != storeLines_.end()) line->second.busy = false;
      Player* player = Find(session);
      if (player != nullptr && apply) apply(*player);
      if (timing) metrics_.Answered(*timing);
      StartNext(key);
    };
  });
  StartNext(key);
}

void GameServer::StartNext(StoreKey key) {
  auto it = storeLines_.find(key);
  if (it == storeLines_.end() || it->second.busy) return;
  StoreLine& line = it->second;
  if (line.jobs.empty()) {
    storeLines_.erase(it);
    return;
  }
  WorkerPool::Job job = std::move(line.jobs.front());
  line.jobs.pop_front();
  line.busy = true;
  if (pool_->Submit(job)) return;
  // The pool no longer takes work (stopping): run it here rather than drop it.
  if (auto done = job()) done();
}

void GameServer::OnPeerConnected(SessionId session) {
  const std::string address = host_->PeerAddress(session);
  const std::size_t waiting = sessions_.Add(session, address);
  signInDue_.emplace_back(clock_.nowMs() + config_.signInDeadlineSeconds * 1000, session);
  // Sessions that never log in must not hold the slots: an address keeps only a few waiting.
  if (waiting > config_.signInSessionsPerAddress) {
    log_("session " + std::to_string(session) + ": dropped, its address already has " +
         std::to_string(waiting - 1) + " sessions signing in");
    host_->Drop(session);
  }
}

void GameServer::OnPeerDisconnected(SessionId session) {
  if (Find(session) == nullptr) return;
  matchmaker_.Remove(session);
  refusals_.Forget(session);
  const AccountId id = sessions_.Remove(session);
  if (id == 0) return;
  // The seat stays the account's until its hand ends; only its messages stop. So does its
  // session row: signed in on another server meanwhile, it would hold two seats.
  tables_.Leave(static_cast<TableHost::Session>(id));
  log_("session " + std::to_string(session) + ": account " + std::to_string(id) + " left");
  ReleaseSessionRow(id);
}

void GameServer::ReleaseSessionRow(AccountId id) {
  if (tables_.Seated(static_cast<TableHost::Session>(id)) || sessions_.Online(id)) return;
  ++releasing_[id];
  AccountWork(id, [this, id] {
    auto released = metrics_.TimeStore(ServerMetrics::Purpose::kSession,
                                       [&] { return store_.ReleaseSession(id, config_.serverId); });
    return [this, id, why = released ? std::string() : released.error().message()] {
      if (auto it = releasing_.find(id); it != releasing_.end() && --it->second == 0) {
        releasing_.erase(it);
      }
      if (!why.empty()) StoreFailed(id, "session row release", why);
    };
  });
}

void GameServer::AccountWork(AccountId id, std::function<std::function<void()>()> job) {
  const auto key = static_cast<StoreKey>(id);
  storeLines_[key].jobs.push_back([this, key, job = std::move(job)]() -> WorkerPool::Completion {
    auto apply = job();
    return [this, key, apply = std::move(apply)] {
      if (auto line = storeLines_.find(key); line != storeLines_.end()) line->second.busy = false;
      if (apply) apply();
      StartNext(key);
    };
  });
  StartNext(key);
}

// The account's older session, closed for its new one: gone from the registry at once (its
// seat waits for the new session), its link dropped, its session row kept for the new one.
void GameServer::ReplaceSession(SessionId old, AccountId id) {
  if (old == 0) return;
  matchmaker_.Remove(old);
  refusals_.Forget(old);
  sessions_.Remove(old);
  tables_.Leave(static_cast<TableHost::Session>(id));
  host_->Drop(old);
  log_("session " + std::to_string(old) + ": account " + std::to_string(id) +
       " replaced by a new login");
}

void GameServer::OnRefused(SessionId session, const std::string& why) {
  log_("transport refused session " + std::to_string(session) + ": " + why);
}

void GameServer::OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                             bool encrypted) {
  Player* p = Find(session);
  if (p == nullptr) return;
  const ServerMetrics::Operation timed(metrics_, code);
  const auto sub = params.GetByte(SC::kSubCodeKey);
  if (!sub) {
    Refuse(session, code, 0, Refusal::kBadRequest, "key 0 is not a byte sub-code");
    if (code == SC::Op::kLogin) RefuseLogin(session, LoginReason::kBadRequest);
    return;
  }
  const auto found = operations_.Find(code, *sub, static_cast<int>(p->place), [](int place) {
    static constexpr const char* kNames[] = {"signing in", "in the lobby", "at the bet table",
                                             "waiting for a seat", "seated"};
    return kNames[place];
  });
  if (found.handler == nullptr) {
    return Refuse(session, code, *sub,
                  found.unknown ? Refusal::kUnknownOperation : Refusal::kWrongPlace, found.why);
  }
  (*found.handler)(session, params, encrypted);
}

// Every operation a session may send, by family, with the places it is allowed in.
void GameServer::RegisterOperations() {
  using T = OperationTable;
  const T::Places signIn = T::Place(static_cast<int>(Place::kSignIn));
  const T::Places lobby = T::Place(static_cast<int>(Place::kLobby));
  const T::Places betTable = T::Place(static_cast<int>(Place::kBetTable));
  const T::Places queued = T::Place(static_cast<int>(Place::kQueued));
  const T::Places seated = T::Place(static_cast<int>(Place::kSeated));
  const T::Places signedIn = lobby | betTable | queued | seated;
  using Member = void (GameServer::*)(SessionId, Player&, const ParameterTable&, bool);
  auto add = [this](std::uint8_t code, int sub, T::Places allowed, const char* what, Member m) {
    operations_.Add(code, sub, allowed, what,
                    [this, m](SessionId session, const ParameterTable& params, bool encrypted) {
                      (this->*m)(session, *Find(session), params, encrypted);
                    });
  };
  // Accounts: the sub-code is checked by the handler, which answers a bad one.
  add(SC::Op::kRegister, T::kAnySub, signIn, "registration", &GameServer::OnRegister);
  add(SC::Op::kLogin, T::kAnySub, signIn, "login", &GameServer::OnLogin);
  // Lobby.
  add(SC::Op::kLobby, SC::LobbyOp::kRedGemAward, lobby, "red-gem award",
      &GameServer::OnRedGemAward);
  add(SC::Op::kLobby, SC::LobbyOp::kVideoReward, lobby, "video reward",
      &GameServer::OnLobbyVideoReward);
  add(SC::Op::kLobby, SC::LobbyOp::kLeaveTable, seated, "leaving a table",
      &GameServer::OnLeaveTable);
  // Bet table.
  add(SC::Op::kBetTable, SC::BetTableOp::kRequestAccess, lobby, "bet-table access",
      &GameServer::OnRequestAccess);
  add(SC::Op::kBetTable, SC::BetTableOp::kRequestSeat, betTable, "seat request",
      &GameServer::OnRequestSeat);
  add(SC::Op::kBetTable, SC::BetTableOp::kLeave, betTable | queued, "leaving the bet table",
      &GameServer::OnLeaveBetTable);
  add(SC::Op::kBetTable, SC::BetTableOp::kVideoReward, betTable | queued, "bet-table video reward",
      &GameServer::OnBetTableVideoReward);
  // Table: the sub-code is the table message's code, checked by the table.
  add(SC::Op::kTable, T::kAnySub, seated, "table message", &GameServer::OnTable);
  // Tournament.
  using Op = SC::TournamentOp;
  for (const std::uint8_t sub : {Op::kStatus, Op::kJoin, Op::kEndAndClaim, Op::kRanking}) {
    add(SC::Op::kTournament, sub, lobby, "tournament request", &GameServer::OnTournament);
  }
  // Console: for operators wherever they are; the command is parsed by ConsoleCommand.
  add(SC::Op::kConsole, T::kAnySub, signedIn, "console operation", &GameServer::OnConsole);
}

// ---- registration and login ----

void GameServer::RefuseLogin(SessionId session, std::uint8_t reason, std::int32_t minutes) {
  metrics_.LoginRefused(reason);
  SendLoginRefusal(session, reason, minutes);
}

void GameServer::SendLoginRefusal(SessionId session, std::uint8_t reason, std::int32_t minutes) {
  ParameterTable t = SubCode(SC::LoginEv::kRefused);
  t.Set(1, reason);
  if (reason == LoginReason::kMaintenance) t.Set(2, minutes);
  Send(session, SC::Ev::kLoginResult, t);
}

void GameServer::OnRegister(SessionId session, Player& p, const ParameterTable& params,
                            bool encrypted) {
  const std::uint8_t sub = *params.GetByte(SC::kSubCodeKey);
  auto refused = [&](Refusal reason, const std::string& why) {
    Refuse(session, SC::Op::kRegister, sub, reason, why);
    Send(session, SC::Ev::kRegisterResult, SubCode(SC::RegisterEv::kRefused));
  };
  if (p.signingIn) {
    Refuse(session, SC::Op::kRegister, sub, Refusal::kBusy, "registration while signing in");
    return;
  }
  if (!encrypted) return refused(Refusal::kNotSealed, "registration sent without SendE");
  const auto name = params.GetString(1);
  const auto nickname = params.GetString(2);
  const auto kind = params.GetInt(3);
  if (sub != SC::RegisterOp::kRegister || !name || !nickname || !kind) {
    return refused(Refusal::kBadRequest, "a key missing or mistyped");
  }
  if (*kind != 0 || !AccountService::IsDeviceName(*name) ||
      !AccountService::IsNickname(*nickname)) {
    return refused(Refusal::kBadRequest, "not a device account name, nickname or kind");
  }
  if (console_.maintenance) {
    SendLoginRefusal(session, LoginReason::kMaintenance,
                     console_.MaintenanceMinutes(clock_.nowMs()));
    return;
  }
  const std::string key = AddressKey(p.address);
  if (registrations_.Blocked(key, clock_.nowMs())) {
    return refused(Refusal::kRateLimited, "too many registrations");
  }
  registrations_.Failed(key, clock_.nowMs());  // counts every attempt
  p.signingIn = true;
  StoreWork(session, [this, session, name = *name, nickname = *nickname] {
    auto out = accounts_.RegisterDevice(name, nickname);
    return [this, session, out = std::move(out)](Player& player) {
      player.signingIn = false;
      if (!out.registered) {
        Refuse(session, SC::Op::kRegister, SC::RegisterOp::kRegister, Refusal::kRegistration,
               out.why);
        Send(session, SC::Ev::kRegisterResult, SubCode(SC::RegisterEv::kRefused));
        return;
      }
      log_("session " + std::to_string(session) + ": registered a device account");
      ParameterTable t = SubCode(SC::RegisterEv::kRegistered);
      t.Set(1, out.password);
      Send(session, SC::Ev::kRegisterResult, t);
    };
  });
}

void GameServer::OnLogin(SessionId session, Player& p, const ParameterTable& params,
                         bool encrypted) {
  const std::uint8_t sub = *params.GetByte(SC::kSubCodeKey);
  auto refused = [&](std::uint8_t reason, const std::string& why) {
    Refuse(session, SC::Op::kLogin, sub, ServerMetrics::RefusalOfLogin(reason), why);
    RefuseLogin(session, reason);
  };
  if (p.signingIn) {
    Refuse(session, SC::Op::kLogin, sub, Refusal::kBusy, "login while signing in");
    return;
  }
  if (!encrypted) return refused(LoginReason::kNotSealed, "login sent without SendE");
  const auto name = params.GetString(1);
  const auto secret = params.GetString(2);  // the password, or the games-service nickname
  if ((sub != SC::LoginOp::kDevice && sub != SC::LoginOp::kGamesService) || !name || !secret) {
    return refused(LoginReason::kBadRequest, "a key missing or mistyped");
  }
  // An account live here is answered before any work, so a known password buys no hashing.
  // A device account's password lives on one device: a second login with it is that device
  // again on a new link while the old one is half-alive, and replaces it once checked.
  const auto live = sessions_.AccountNamed(*name);
  if (live && sub != SC::LoginOp::kDevice) {
    log_("session " + std::to_string(session) + ": account " + std::to_string(*live) +
         " already has a live session");
    metrics_.AlreadyLoggedIn();
    Send(session, SC::Ev::kLoginResult, SubCode(SC::LoginEv::kAlreadyLoggedIn));
    return;
  }
  const std::int64_t now = clock_.nowMs();
  const std::string addressKey = AddressKey(p.address);
  if (addressAttempts_.Blocked(addressKey, now) || accountAttempts_.Blocked(*name, now)) {
    return refused(LoginReason::kTooManyFailures, "too many login attempts");
  }
  if (sessions_.OnlineCount() >= config_.maxPlayers) {
    RefuseLogin(session, LoginReason::kServerFull);
    return;
  }
  // Counted as it starts, whatever comes of it, so parallel attempts cannot pass the limit.
  addressAttempts_.Failed(addressKey, now);
  accountAttempts_.Failed(*name, now);
  std::function<AccountService::LoginOutcome()> check;
  if (sub == SC::LoginOp::kDevice) {
    if (!AccountService::IsDeviceName(*name)) {
      return refused(LoginReason::kBadRequest, "not a device account name");
    }
    check = [this, name = *name, password = *secret] {
      return accounts_.LoginDevice(name, password);
    };
  } else {
    const auto token = params.GetString(3);
    if (!token || name->empty() || name->size() > 255 || !AccountService::IsNickname(*secret)) {
      return refused(LoginReason::kBadRequest, "a key missing or mistyped");
    }
    check = [this, name = *name, nickname = *secret, token = *token] {
      return accounts_.LoginGamesService(name, nickname, token, clock_.nowSeconds());
    };
  }
  p.signingIn = true;
  StoreWork(session, [this, session, check = std::move(check), name = *name, addressKey] {
    auto out = check();
    bool claimed = false;
    std::optional<AwayHand> away;
    std::string awayError;
    if (out.account) {
      const std::int64_t seconds = clock_.nowSeconds();
      auto claim = store_.ClaimSession(out.account->id, config_.serverId, seconds,
                                       seconds - config_.heartbeatLimitSeconds);
      claimed = claim.ok() && *claim;
      if (claimed) {
        auto taken = store_.TakeAwayHand(out.account->id);
        if (taken) {
          away = *taken;
        } else {
          awayError = taken.error().message();
        }
      }
    }
    return [this, session, out = std::move(out), claimed, away, awayError, name](Player& player) {
      if (!awayError.empty()) StoreFailed(out.account->id, "away hand read", awayError);
      player.signingIn = false;
      if (!out.warning.empty()) log_("error: " + out.warning);
      if (!out.account) {
        Refuse(session, SC::Op::kLogin, 0, ServerMetrics::RefusalOfLogin(out.reason), out.why);
        RefuseLogin(session, out.reason);
        return;
      }
      // A good login clears the account's count: its owner is not locked out by its own
      // sign-ins.
      accountAttempts_.Forget(name);
      FinishLogin(session, player, *out.account, claimed, away);
    };
  });
}

void GameServer::FinishLogin(SessionId session, Player& p, const Account& account, bool claimed,
                             const std::optional<AwayHand>& away) {
  const bool liveHere = sessions_.Online(account.id);
  // Taken with the session row; a login refused now leaves it for the next one.
  auto keepAway = [this, &away, id = account.id] {
    if (away) KeepAwayHand(id, *away);
  };
  if (console_.maintenance && !account.isOperator) {
    if (claimed) ReleaseSessionRow(account.id);
    keepAway();
    RefuseLogin(session, LoginReason::kMaintenance, console_.MaintenanceMinutes(clock_.nowMs()));
    return;
  }
  const bool replaces = liveHere && account.kind == AccountKind::kDevice && claimed;
  if (replaces) {
    ReplaceSession(SessionOf(account.id), account.id);
  } else if (liveHere || !claimed) {
    keepAway();
    log_("session " + std::to_string(session) + ": account " + std::to_string(account.id) +
         " already has a live session");
    metrics_.AlreadyLoggedIn();
    Send(session, SC::Ev::kLoginResult, SubCode(SC::LoginEv::kAlreadyLoggedIn));
    return;
  }
  sessions_.LoggedIn(session, account.id, account.name);
  // A release of the row queued for an earlier session may run after this login's claim: claim
  // again behind it, and give the session up if another server took the account meanwhile.
  if (releasing_.count(account.id) != 0) {
    AccountWork(account.id, [this, id = account.id, session] {
      const std::int64_t now = clock_.nowSeconds();
      auto claim = metrics_.TimeStore(ServerMetrics::Purpose::kSession, [&] {
        return store_.ClaimSession(id, config_.serverId, now, now - config_.heartbeatLimitSeconds);
      });
      const bool held = claim.ok() && *claim;
      return [this, id, session, held] {
        if (held || SessionOf(id) != session) return;
        log_("session " + std::to_string(session) + ": account " + std::to_string(id) +
             " signed in on another server meanwhile; dropped");
        host_->Drop(session);
      };
    });
  }
  metrics_.LoggedIn(replaces);
  p.isOperator = account.isOperator;
  p.nickname = account.nickname;
  p.wallet = account.wallet;
  p.place = Place::kLobby;
  log_("session " + std::to_string(session) + ": logged in as account " +
       std::to_string(account.id) + (account.isOperator ? " (operator)" : ""));
  const std::int64_t now = clock_.nowSeconds();
  ParameterTable t = SubCode(SC::LoginEv::kLoggedIn);
  t.Set(1, LobbyRules::Clamp32(account.wallet.silver));
  t.Set(2, account.nickname);
  t.Set(3, LobbyRules::Clamp32(account.wallet.gold));
  t.Set(4, LobbyRules::Clamp32(account.wallet.redGems));
  t.Set(5, LobbyRules::SecondsUntilVideo(account.wallet, now));
  const bool videoReady = lobby_.VideoReward(account.wallet, now).has_value();
  t.Set(6, LobbyRules::Clamp32(videoReady ? lobby_.settings().videoReward : 0));
  t.Set(7, console_.interstitialMode);
  // A seat held in a running hand: the client goes straight to the table, whose ready brings
  // the snapshot. Older clients ignore the keys (and find the seat's hand over at the end).
  if (const TableEngine::Config* hand =
          tables_.Rejoin(static_cast<TableHost::Session>(account.id))) {
    p.place = Place::kSeated;
    p.stake = hand->stake;
    p.bigSlam = hand->bigSlam;
    using K = SC::LoginKey;
    t.Set(K::kHandStake, hand->stake);
    t.Set(K::kHandBigStake, hand->bigStake);
    t.Set(K::kHandGold, hand->bigSlam);
    log_("session " + std::to_string(session) + ": account " + std::to_string(account.id) +
         " rejoins its hand");
  }
  if (away) LobbyRules::SetAwayHand(t, *away);
  Send(session, SC::Ev::kLoginResult, t);
}

// ---- lobby and wallet ----

void GameServer::OnRedGemAward(SessionId session, Player& p, const ParameterTable&, bool) {
  StoreWork(session, [this, session, id = p.account] {
    auto account = store_.FindAccountById(id);
    std::optional<Wallet> wallet;
    std::optional<std::int64_t> won;
    if (account && *account) {
      wallet = (*account)->wallet;
      const auto draw = lobby_.LotteryDraw(*wallet, LobbyRules::Roll(lobby_.TotalWeight()));
      if (draw) {
        if (auto after = ChangeWalletOrReport(id, *draw)) {
          wallet = *after;
          won = draw->redGems + lobby_.settings().lotteryCost;
        }
      }
    }
    return [this, session, wallet, won](Player& player) {
      if (!wallet) return RefuseNoStoreAnswer(session, SC::Op::kLobby, 2);
      player.wallet = *wallet;
      if (won) {
        ParameterTable t = SubCode(SC::TournamentEv::kLottery);
        t.Set(1, LobbyRules::Clamp32(*won));
        Send(session, SC::Ev::kTournament, t);
      }
      Send(session, SC::Ev::kWallet, LobbyRules::WalletEvent(*wallet));
    };
  });
}

void GameServer::OnLeaveTable(SessionId session, Player& p, const ParameterTable&, bool) {
  tables_.Leave(static_cast<TableHost::Session>(p.account));
  p.place = Place::kLobby;
  SendAccess(session, p);
}

void GameServer::OnLobbyVideoReward(SessionId session, Player& p, const ParameterTable&, bool) {
  StoreWork(session, [this, session, id = p.account] {
    auto account = store_.FindAccountById(id);
    std::optional<Wallet> wallet;
    bool paid = false;
    if (account && *account) {
      wallet = (*account)->wallet;
      if (auto reward = lobby_.VideoReward(*wallet, clock_.nowSeconds())) {
        if (auto after = ChangeWalletOrReport(id, *reward)) {
          wallet = *after;
          paid = true;
        }
      }
    }
    return [this, session, wallet, paid](Player& player) {
      if (!wallet) return RefuseNoStoreAnswer(session, SC::Op::kLobby, 3);
      if (!paid) {
        Refuse(session, SC::Op::kLobby, 3, Refusal::kCoolingDown,
               "video reward while cooling down");
      }
      player.wallet = *wallet;
      Send(session, SC::Ev::kWallet, LobbyRules::WalletEvent(*wallet));
    };
  });
}

void GameServer::SendAccess(SessionId session, Player& p) {
  StoreWork(session, ServerMetrics::Purpose::kWallet, [this, session, id = p.account] {
    auto account = store_.FindAccountById(id);
    std::optional<Wallet> wallet;
    if (account && *account) wallet = (*account)->wallet;
    return [this, session, wallet](Player& player) {
      if (!wallet) return RefuseNoStoreAnswer(session, SC::Op::kBetTable, 1);
      player.wallet = *wallet;
      player.bigSlam = stakes_.BigSlam(*wallet);
      player.place = Place::kBetTable;
      using K = SC::AccessKey;
      ParameterTable t = SubCode(SC::BetTableEv::kAccess);
      t.Set(K::kMaxBet, stakes_.MaxBet(*wallet));
      t.Set(K::kBigMunkun, player.bigSlam);
      t.Set(K::kSilverCoin, LobbyRules::Clamp32(wallet->silver));
      t.Set(K::kGoldCoin, LobbyRules::Clamp32(wallet->gold));
      t.Set(K::kGiftSilverCoin, LobbyRules::Clamp32(console_.giftEvent ? config_.giftSilver : 0));
      Send(session, SC::Ev::kBetTable, t);
    };
  });
}

void GameServer::OnRequestAccess(SessionId session, Player& p, const ParameterTable&, bool) {
  SendAccess(session, p);
}

void GameServer::OnRequestSeat(SessionId session, Player& p, const ParameterTable& params, bool) {
  const std::uint8_t sub = SC::BetTableOp::kRequestSeat;
  if (tables_.Seated(static_cast<TableHost::Session>(p.account))) {
    return Refuse(session, SC::Op::kBetTable, sub, Refusal::kHandRunning,
                  "seat request while the last hand runs");
  }
  const auto stake = params.GetInt(1);
  if (!stake) {
    return Refuse(session, SC::Op::kBetTable, sub, Refusal::kBadRequest,
                  "key 1 is not a 32-bit stake");
  }
  if (console_.maintenance) {
    Send(session, SC::Ev::kBetTable, SubCode(SC::BetTableEv::kMaintenance));
    return;
  }
  p.place = Place::kQueued;  // no second request while the wallet is read
  StoreWork(session, [this, session, id = p.account, stake = *stake] {
    auto account = store_.FindAccountById(id);
    std::optional<Wallet> wallet;
    if (account && *account) wallet = (*account)->wallet;
    return [this, session, wallet, stake](Player& player) {
      if (player.place != Place::kQueued || matchmaker_.IsQueued(session)) return;
      player.place = Place::kBetTable;
      if (!wallet) return RefuseNoStoreAnswer(session, SC::Op::kBetTable, 2);
      player.wallet = *wallet;
      if (const char* why = stakes_.SeatRefusal(*wallet, stake, player.bigSlam)) {
        return Refuse(session, SC::Op::kBetTable, 2, Refusal::kStake, why);
      }
      std::optional<Matchmaker::Pair> pair;
      matchmaker_.Enqueue(session, stake, player.bigSlam, clock_.nowMs(), &pair);
      player.place = Place::kQueued;
      player.stake = stake;
      if (!pair) return;
      for (const SessionId seated : {pair->first, pair->second}) {
        Player* q = Find(seated);
        if (q == nullptr) continue;
        q->place = Place::kSeated;
        ParameterTable t = SubCode(SC::BetTableEv::kSeat);
        t.Set(1, LobbyRules::Clamp32(q->wallet.silver));
        t.Set(2, q->bigSlam);
        Send(seated, SC::Ev::kBetTable, t);
      }
      Player* first = Find(pair->first);
      Player* second = Find(pair->second);
      if (first != nullptr && second != nullptr) {
        tables_.Open(static_cast<TableHost::Session>(first->account),
                     static_cast<TableHost::Session>(second->account),
                     TableConfig(*first, pair->stake, pair->bigSlam), clock_.nowMs());
        WriteOpenHands();
      }
      log_("sessions " + std::to_string(pair->first) + " and " + std::to_string(pair->second) +
           " seated together at stake " + std::to_string(pair->stake) +
           (pair->bigSlam ? " (big slam)" : ""));
    };
  });
}

void GameServer::OnLeaveBetTable(SessionId session, Player& p, const ParameterTable&, bool) {
  matchmaker_.Remove(session);
  p.place = Place::kLobby;
}

void GameServer::OnBetTableVideoReward(SessionId session, Player& p, const ParameterTable&, bool) {
  StoreWork(session, [this, session, id = p.account] {
    auto account = store_.FindAccountById(id);
    std::optional<Wallet> wallet;
    bool paid = false;
    const std::int64_t now = clock_.nowSeconds();
    if (account && *account) {
      wallet = (*account)->wallet;
      if (auto reward = lobby_.VideoReward(*wallet, now)) {
        if (auto after = ChangeWalletOrReport(id, *reward)) {
          wallet = *after;
          paid = true;
        }
      }
    }
    return [this, session, wallet, paid, now](Player& player) {
      if (!wallet) return RefuseNoStoreAnswer(session, SC::Op::kBetTable, 6);
      if (!paid) {
        Refuse(session, SC::Op::kBetTable, 6, Refusal::kCoolingDown,
               "video reward while cooling down");
      }
      player.wallet = *wallet;
      ParameterTable t = SubCode(SC::BetTableEv::kVideoRewardPaid);
      t.Set(1, LobbyRules::Clamp32(wallet->silver));
      t.Set(2, LobbyRules::SecondsUntilVideo(*wallet, now));
      Send(session, SC::Ev::kBetTable, t);
    };
  });
}

void GameServer::OnTable(SessionId session, Player& p, const ParameterTable& params, bool) {
  const auto holder = static_cast<TableHost::Session>(p.account);
  if (!tables_.Present(holder)) {
    const std::uint8_t sub = *params.GetByte(SC::kSubCodeKey);
    return Refuse(session, SC::Op::kTable, sub, Refusal::kWrongPlace,
                  "table message while not seated");
  }
  tables_.Operation(holder, params, clock_.nowMs());
}

TableEngine::Config GameServer::TableConfig(const Player& p, std::int32_t stake,
                                            bool bigSlam) const {
  TableEngine::Config c;
  c.stake = stake;
  c.bigSlam = bigSlam;
  c.bigStake = StakeRules::BigBet(stake, stakes_.MaxBet(p.wallet));
  return c;
}

// The hand is settled by account, both seats in one transaction, whatever became of the
// sessions: the loser pays the amount down to zero at most and the winner receives exactly
// what was paid. The end record and the bet-table events go out only once it is committed, so
// a crash before the commit voids the hand (no coins move) and one after it moved both sides.
void GameServer::Settle(const TableHost::Settlement& done) {
  if (done.outcome.voided) log_("error: hand void, no coins moved: " + done.outcome.voidReason);
  HandResult hand;
  for (std::size_t s = 0; s < 2; ++s) hand.seats[s] = static_cast<AccountId>(done.seats[s]);
  hand.winner = done.outcome.voided ? -1 : done.outcome.winner;
  hand.amount = hand.winner < 0 ? 0 : done.outcome.amount;
  hand.gold = done.config.bigSlam;
  hand.note = done.outcome.voided ? "void: " + done.outcome.voidReason
              : hand.winner < 0   ? std::string("drawn")
                                  : std::string("won");
  auto held = std::make_shared<const TableHost::Settlement>(done);
  pool_->Submit([this, hand, held]() -> WorkerPool::Completion {
    // A busy or briefly failing store gets a few tries before the hand is reported.
    auto settle = [&] {
      return metrics_.TimeStore(ServerMetrics::Purpose::kSettle,
                                [&] { return store_.SettleHand(hand); });
    };
    Result<HandSettled> settled = settle();
    for (int attempt = 1; attempt < 3 && !settled; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
      settled = settle();
    }
    std::string tournamentError;
    // Silver won at an ordinary table counts towards a running tournament period.
    if (settled && hand.winner >= 0 && !hand.gold && settled->paid > 0) {
      const AccountId winner = hand.seats[static_cast<std::size_t>(hand.winner)];
      if (winner != 0) {
        auto recorded = metrics_.TimeStore(ServerMetrics::Purpose::kSettle, [&] {
          return tournament_.RecordWin(store_, winner, settled->paid, clock_.nowSeconds());
        });
        if (!recorded) tournamentError = recorded.error().message();
      }
    }
    return [this, hand, held, settled = std::move(settled), tournamentError] {
      if (!tournamentError.empty()) log_("tournament winnings not recorded: " + tournamentError);
      FinishHand(*held, hand, settled);
    };
  });
  // The hand's log, for mjserver replay; written off the game thread.
  const std::string path = config_.dataDir + "/hands/hand-" + std::to_string(clock_.nowMs()) + "-" +
                           std::to_string(++handsEnded_) + ".log";
  pool_->Submit([this, path, text = done.log]() -> WorkerPool::Completion {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string partial = path + ".part";
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out.flush()) return [this, path] { log_("writing " + path + " failed"); };
    }
    std::filesystem::rename(partial, path, ec);
    return nullptr;
  });
  const int winner = hand.winner;
  log_("hand ended: " +
       std::string(winner < 0 ? "drawn" : "seat " + std::to_string(winner) + " won ") +
       (winner < 0 ? "" : std::to_string(hand.amount)));
}

void GameServer::FinishHand(const TableHost::Settlement& done, const HandResult& hand,
                            const Result<HandSettled>& settled) {
  WriteOpenHands();  // settled or void: no longer open
  using H = ServerMetrics::Hand;
  metrics_.HandFinished(!settled || done.outcome.voided ? H::kVoid
                        : hand.winner < 0               ? H::kDrawn
                                                        : H::kWon);
  if (!settled) {
    // Nothing moved: the transaction did not commit.
    for (std::size_t s = 0; s < 2; ++s) {
      if (hand.seats[s] == 0 || hand.winner < 0) continue;
      const std::int64_t amount = static_cast<int>(s) == hand.winner ? hand.amount : -hand.amount;
      StoreFailed(hand.seats[s], "hand settlement of " + std::to_string(amount) + " (void)",
                  settled.error().message());
    }
  } else {
    log_("hand " + std::to_string(settled->hand) + " settled: " + std::to_string(settled->paid) +
         " paid");
  }
  for (const TableHost::Message& m : done.held) {
    const SessionId session = SessionOf(static_cast<AccountId>(m.to));
    if (session != 0) Send(session, SC::Ev::kTable, m.event);
  }
  for (std::size_t s = 0; s < 2; ++s) {
    if (hand.seats[s] == 0) continue;
    const SessionId session = SessionOf(hand.seats[s]);
    Player* p = session != 0 ? Find(session) : nullptr;
    if (p != nullptr && settled && settled->wallets[s]) p->wallet = *settled->wallets[s];
    if (p != nullptr && p->place == Place::kSeated) {
      // Still at the table: back to the bet table with its wallet.
      SendAccess(session, *p);
      continue;
    }
    // Away at the end: told at the next login; gone to the lobby: told there, with its wallet.
    using R = SC::AwayResult;
    AwayHand away;
    away.gold = hand.gold;
    const std::int64_t paid = settled ? settled->paid : 0;
    if (!settled || done.outcome.voided) {
      away.result = R::kVoid;
    } else if (hand.winner < 0) {
      away.result = R::kDrawn;
    } else if (static_cast<int>(s) == hand.winner) {
      away.result = R::kWon;
      away.coins = paid;
    } else {
      away.result = R::kLost;
      away.coins = -paid;
    }
    if (p == nullptr) {
      KeepAwayHand(hand.seats[s], away);
      ReleaseSessionRow(hand.seats[s]);  // held for the seat, which is free now
      continue;
    }
    ParameterTable event = LobbyRules::WalletEvent(p->wallet);
    LobbyRules::SetAwayHand(event, away);
    Send(session, SC::Ev::kWallet, event);
  }
}

void GameServer::KeepAwayHand(AccountId id, const AwayHand& away) {
  AccountWork(id, [this, id, away] {
    auto kept = metrics_.TimeStore(ServerMetrics::Purpose::kSettle,
                                   [&] { return store_.PutAwayHand(id, away); });
    return [this, id, why = kept ? std::string() : kept.error().message()] {
      if (!why.empty()) StoreFailed(id, "away hand result", why);
    };
  });
}

// ---- tournament ----

void GameServer::OnTournament(SessionId session, Player& p, const ParameterTable& params, bool) {
  using Op = SC::TournamentOp;
  const std::uint8_t sub = *params.GetByte(SC::kSubCodeKey);
  StoreWork(session, [this, session, sub, id = p.account, nickname = p.nickname] {
    const std::int64_t now = clock_.nowSeconds();
    Result<ParameterTable> answer = Error("");
    std::optional<Wallet> wallet;
    std::optional<ParameterTable> prize;
    switch (sub) {
      case Op::kStatus:
        answer = tournament_.Status(store_, id, now);
        break;
      case Op::kJoin:
        answer = tournament_.Join(store_, id, nickname, now);
        break;
      case Op::kEndAndClaim: {
        // An award about to be paid also earns the prize-claim data.
        auto before = tournament_.Status(store_, id, now);
        const bool awarded =
            before && before->GetByte(1) == Tournament::kEnded && before->GetInt(5).value_or(0) > 0;
        answer = tournament_.EndAndClaim(store_, id, now);
        if (auto account = store_.FindAccountById(id); account && *account) {
          wallet = (*account)->wallet;
          if (answer && awarded && !config_.prizeEmail.empty()) {
            const std::string code = PasswordHasher::NewPassword().substr(0, 16);
            if (store_.Audit(id, "prize claim code " + code)) {
              prize = ParameterTable{{0, SC::WalletEv::kPrizeClaim},
                                     {1, config_.prizeEmail},
                                     {2, (*account)->name},
                                     {3, code}};
            }
          }
        }
        break;
      }
      default:
        answer = tournament_.RankingEvent(store_, now);
        break;
    }
    return [this, session, sub, answer = std::move(answer), wallet, prize](Player& player) {
      if (!answer) {
        return Refuse(session, SC::Op::kTournament, sub, Refusal::kStoreFailed,
                      "store: " + answer.error().message());
      }
      Send(session, SC::Ev::kTournament, *answer);
      if (wallet) {
        player.wallet = *wallet;
        Send(session, SC::Ev::kWallet, LobbyRules::WalletEvent(*wallet));
      }
      if (prize) Send(session, SC::Ev::kWallet, *prize);
    };
  });
}

// ---- operator console ----

void GameServer::OnConsole(SessionId session, Player& p, const ParameterTable& params, bool) {
  const std::uint8_t sub = *params.GetByte(SC::kSubCodeKey);
  if (!p.isOperator) {
    return Refuse(session, SC::Op::kConsole, sub, Refusal::kNotOperator,
                  "console operation from a player");
  }
  auto command = ConsoleCommand::Parse(params);
  if (!command)
    return Refuse(session, SC::Op::kConsole, sub, Refusal::kBadRequest, command.error().message());
  using Op = SC::ConsoleOp;
  log_("operator session " + std::to_string(session) + ": console " + std::to_string(sub));
  switch (command->subCode) {
    case Op::kBroadcast:
      Broadcast(command->text);
      return;
    case Op::kDisconnectAll:
      sessions_.ForEach([this](SessionId id, Player& player) {
        if (!player.isOperator) host_->Drop(id);
      });
      return;
    case Op::kStatusReport:
      SendStatusReport(session);
      return;
    case Op::kMaintenance: {
      const std::int32_t minutes = command->number;
      if (minutes < 0) {
        console_.maintenance = false;
        Broadcast("伺服器維護結束。");
      } else {
        console_.maintenance = true;
        console_.maintenanceAtMs = clock_.nowMs() + std::int64_t{minutes} * 60000;
        maintenanceDone_ = false;
        std::string text = "伺服器將於 ";
        text += std::to_string(minutes);
        text += " 分鐘後進行維護，請儘早結束遊戲。";
        Broadcast(text);
      }
      SendStatusReport(session);
      return;
    }
    case Op::kGiftEvent:
      console_.giftEvent = command->flag;
      break;
    case Op::kGiftInterval:
      console_.giftIntervalMinutes = command->number;
      break;
    case Op::kInterstitialMode:
      console_.interstitialMode = command->number;
      break;
    default:
      return;
  }
  SendStatusReport(session);
}

void GameServer::SendStatusReport(SessionId session) {
  StoreWork(session, [this, session] {
    const auto phase = tournament_.PhaseAt(clock_.nowSeconds());
    std::string top;
    if (phase.period > 0) {
      if (auto rows = store_.Ranking(phase.period); rows && !rows->empty()) {
        top = rows->front().nickname;
      }
    }
    return [this, session, top](Player&) {
      ParameterTable t = SubCode(SC::BroadcastEv::kStatusReport);
      t.Set(1, static_cast<std::int32_t>(sessions_.OnlineCount()));
      t.Set(2, top);
      t.Set(3, console_.giftEvent);
      t.Set(4, console_.giftIntervalMinutes);
      t.Set(5, console_.interstitialMode);
      Send(session, SC::Ev::kBroadcast, t);
    };
  });
}

void GameServer::Broadcast(const std::string& text) {
  ParameterTable t = SubCode(SC::BroadcastEv::kRollingMessage);
  t.Set(SC::RollingMessageKey::kText, text);
  sessions_.ForEach([this, &t](SessionId id, Player& player) {
    if (player.account != 0) Send(id, SC::Ev::kBroadcast, t);
  });
}

// ---- timers ----

void GameServer::PublishLevels() {
  static_assert(static_cast<std::size_t>(Place::kSeated) + 1 == ServerMetrics::kPlaces);
  std::array<std::int64_t, ServerMetrics::kPlaces> places{};
  sessions_.ForEach(
      [&places](SessionId, Player& p) { ++places[static_cast<std::size_t>(p.place)]; });
  metrics_.Publish(places, tables_.Tables());
}

void GameServer::Tick() {
  const std::int64_t now = clock_.nowMs();
  for (const SessionId waiting : matchmaker_.BotsDue(now)) {
    // No person within the wait: a bot takes the other seat.
    Player* p = Find(waiting);
    if (p == nullptr || p->place != Place::kQueued) continue;
    matchmaker_.Remove(waiting);
    p->place = Place::kSeated;
    ParameterTable t = SubCode(SC::BetTableEv::kSeat);
    t.Set(1, LobbyRules::Clamp32(p->wallet.silver));
    t.Set(2, p->bigSlam);
    Send(waiting, SC::Ev::kBetTable, t);
    tables_.Open(static_cast<TableHost::Session>(p->account), 0,
                 TableConfig(*p, p->stake, p->bigSlam), now);
    WriteOpenHands();
    log_("session " + std::to_string(waiting) + " seated with a bot at stake " +
         std::to_string(p->stake));
  }
  tables_.Tick(now);
  // Sessions past the sign-in deadline without a login.
  while (!signInDue_.empty() && signInDue_.front().first <= now) {
    const SessionId due = signInDue_.front().second;
    signInDue_.pop_front();
    Player* p = Find(due);
    if (p == nullptr || p->account != 0) continue;
    log_("session " + std::to_string(due) + ": dropped, no login within " +
         std::to_string(config_.signInDeadlineSeconds) + " s");
    host_->Drop(due);
  }
  if (console_.maintenance && !maintenanceDone_ && now >= console_.maintenanceAtMs) {
    maintenanceDone_ = true;
    std::size_t dropped = 0;
    sessions_.ForEach([this, &dropped](SessionId id, Player& player) {
      if (!player.isOperator) {
        host_->Drop(id);
        ++dropped;
      }
    });
    log_("maintenance: " + std::to_string(dropped) + " sessions disconnected");
  }
  // The session rows say "live here" to other servers while the heartbeat runs, and the row of
  // live servers tells the web hosts where to send new players.
  if (now - lastHeartbeatMs_ >= config_.heartbeatSeconds * 1000) {
    lastHeartbeatMs_ = now;
    ServerRow row;
    row.serverId = config_.serverId;
    row.address = config_.publicIp + ":" +
                  std::to_string(config_.publicPort != 0 ? config_.publicPort : Port());
    row.load = static_cast<std::int64_t>(sessions_.OnlineCount());
    row.heartbeat = clock_.nowSeconds();
    pool_->Submit([this, row]() -> WorkerPool::Completion {
      Result<std::vector<ServerRow>> live = metrics_.TimeStore(
          ServerMetrics::Purpose::kSession, [&]() -> Result<std::vector<ServerRow>> {
            auto beat = store_.Heartbeat(row.serverId, row.heartbeat);
            if (beat) beat = store_.AnnounceServer(row);
            if (!beat) return beat.error();
            return store_.LiveServers(row.heartbeat - config_.heartbeatLimitSeconds);
          });
      if (!live) {
        return
            [this, why = live.error().message()] { log_("error: the heartbeat failed: " + why); };
      }
      std::vector<ServerChooser::Server> servers;
      for (const ServerRow& r : *live) {
        if (auto endpoint = WebDocuments::ParseEndpoint(r.address)) {
          servers.push_back({*endpoint, r.load});
        }
      }
      servers_.Update(std::move(servers));
      return nullptr;
    });
  }
  if (now - lastPublishMs_ >= kPublishMs) {
    lastPublishMs_ = now;
    PublishLevels();
  }
  if (now - lastSweepMs_ >= 60000) {
    lastSweepMs_ = now;
    addressAttempts_.Sweep(now);
    accountAttempts_.Sweep(now);
    registrations_.Sweep(now);
  }
}

}  // namespace mj::server
