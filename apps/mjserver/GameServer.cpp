#include "GameServer.h"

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
constexpr std::int64_t kHeartbeatMs = 30000;
constexpr std::int64_t kSessionStaleSeconds = 120;

std::string AddressKey(const std::string& address) { return "address " + address; }

// A refusal that a guesser earns: it counts towards the rate limits.
bool CredentialFailure(std::uint8_t reason) {
  switch (reason) {
    case LoginReason::kNoAccount:
    case LoginReason::kWrongPassword:
    case LoginReason::kBadToken:
    case LoginReason::kForgedToken:
    case LoginReason::kWrongAudience:
    case LoginReason::kExpiredToken:
    case LoginReason::kOtherPlayer:
      return true;
    default:
      return false;
  }
}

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

GameServer::GameServer(const ServerConfig& config, Store& store, Log log, Clock clock)
    : config_(config),
      store_(store),
      log_(std::move(log)),
      clock_(std::move(clock)),
      verifier_(MakeVerifier(config)),
      accounts_(store, config.accounts, verifier_.get()),
      lobby_(config.lobby),
      stakes_(config.stakes),
      tournament_(config.tournament),
      matchmaker_(config.botWaitMs),
      addressFailures_(config.loginFailuresPerAddress, config.loginFailureWindowSeconds * 1000),
      accountFailures_(config.loginFailuresPerAccount, config.loginFailureWindowSeconds * 1000),
      registrations_(config.registrationsPerAddress, config.loginFailureWindowSeconds * 1000),
      refusals_([this](const std::string& line) { log_(line); }, config.refusalLogLinesPerMinute),
      tables_(
          TableHost::Sinks{[this](SessionId session, const ParameterTable& event) {
                             Send(session, SC::Ev::kTable, event);
                           },
                           [this](SessionId session, std::uint8_t code, const std::string& why) {
                             Refuse(session, SC::Op::kTable, code, why);
                           },
                           [this](const TableHost::Settlement& done) { Settle(done); }},
          TableBot::Factory()) {
  console_.giftEvent = config.giftEvent;
  console_.giftIntervalMinutes = config.giftIntervalMinutes;
  console_.interstitialMode = config.interstitialMode;
}

Result<std::unique_ptr<GameServer>> GameServer::Create(const ServerConfig& config, Store& store,
                                                       KeyPair keyPair, Log log, Clock clock) {
  std::unique_ptr<GameServer> server(new GameServer(config, store, std::move(log), clock));
  // Rows a previous run of this server left when it stopped without releasing them.
  if (auto released = store.ReleaseServerSessions(config.serverId); !released) {
    return released.error();
  }
  ServerHostSettings settings;
  settings.keyPair = std::move(keyPair);
  settings.bindAddress = config.bindAddress;
  settings.port = config.port;
  settings.maxPeers = config.maxSessions;
  settings.maxPeersPerAddress = config.maxSessionsPerAddress;
  auto host = ServerHost::Create(std::move(settings), *server);
  if (!host) return host.error();
  server->host_ = std::move(host).value();
  std::size_t workers = config.workers;
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  server->pool_ = std::make_unique<WorkerPool>(workers);
  server->lastSweepMs_ = server->clock_.nowMs();
  return server;
}

GameServer::~GameServer() { Shutdown(); }

void GameServer::Step(int timeoutMs) {
  host_->Service(timeoutMs);
  pool_->DrainCompletions();
  Tick();
}

void GameServer::Run(const std::atomic<bool>& stop) {
  while (!stop.load()) Step(2);
  Shutdown();
}

void GameServer::Shutdown() {
  if (shutDown_ || !pool_) return;
  shutDown_ = true;
  // Store work already accepted finishes; its answers still go out.
  pool_->Shutdown();
  pool_->DrainCompletions();
  host_->Service(0);
  if (auto released = store_.ReleaseServerSessions(config_.serverId); !released) {
    log_("releasing the session rows failed: " + released.error().message());
  }
}

GameServer::Player* GameServer::Find(SessionId session) {
  auto it = players_.find(session);
  return it == players_.end() ? nullptr : &it->second;
}

void GameServer::Send(SessionId session, std::uint8_t code, const ParameterTable& params) {
  host_->SendEvent(session, code, params);
}

void GameServer::Refuse(SessionId session, std::uint8_t code, std::uint8_t sub,
                        const std::string& why) {
  const std::size_t count = refusals_.Refused(session, code, sub, why, clock_.nowMs());
  if (count == config_.maxRefusalsPerSession) {
    log_("session " + std::to_string(session) + ": dropped after " + std::to_string(count) +
         " refused operations");
    host_->Drop(session);
  }
}

void GameServer::StoreWork(SessionId session, std::function<std::function<void(Player&)>()> job) {
  Player* p = Find(session);
  if (p == nullptr) return;
  p->storeQueue.push_back([this, session, job = std::move(job)]() -> WorkerPool::Completion {
    auto apply = job();
    return [this, session, apply = std::move(apply)] {
      Player* player = Find(session);
      if (player == nullptr) return;
      player->storeBusy = false;
      if (apply) apply(*player);
      StartNext(session);
    };
  });
  StartNext(session);
}

void GameServer::StartNext(SessionId session) {
  Player* p = Find(session);
  if (p == nullptr || p->storeBusy || p->storeQueue.empty()) return;
  p->storeBusy = true;
  WorkerPool::Job job = std::move(p->storeQueue.front());
  p->storeQueue.pop_front();
  if (!pool_->Submit(std::move(job))) p->storeBusy = false;
}

void GameServer::OnPeerConnected(SessionId session) {
  Player p;
  p.address = host_->PeerAddress(session);
  players_.emplace(session, std::move(p));
}

void GameServer::OnPeerDisconnected(SessionId session) {
  Player* p = Find(session);
  if (p == nullptr) return;
  matchmaker_.Remove(session);
  tables_.Leave(session);
  if (p->account != 0) {
    auto it = online_.find(p->account);
    if (it != online_.end() && it->second == session) {
      online_.erase(it);
      log_("session " + std::to_string(session) + ": account " + std::to_string(p->account) +
           " left");
      const AccountId id = p->account;
      pool_->Submit([this, id]() -> WorkerPool::Completion {
        (void)store_.ReleaseSession(id, config_.serverId);
        return nullptr;
      });
    }
  }
  refusals_.Forget(session);
  players_.erase(session);
}

void GameServer::OnRefused(SessionId session, const std::string& why) {
  log_("transport refused session " + std::to_string(session) + ": " + why);
}

void GameServer::OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                             bool encrypted) {
  Player* p = Find(session);
  if (p == nullptr) return;
  const auto sub = params.GetByte(SC::kSubCodeKey);
  if (!sub) {
    Refuse(session, code, 0, "key 0 is not a byte sub-code");
    if (code == SC::Op::kLogin) RefuseLogin(session, LoginReason::kBadRequest);
    return;
  }
  switch (code) {
    case SC::Op::kRegister:
      OnRegister(session, *p, params, encrypted);
      return;
    case SC::Op::kLogin:
      OnLogin(session, *p, params, encrypted);
      return;
    default:
      break;
  }
  if (p->account == 0) {
    Refuse(session, code, *sub, "not logged in");
    return;
  }
  switch (code) {
    case SC::Op::kLobby:
      OnLobby(session, *p, *sub);
      return;
    case SC::Op::kBetTable:
      OnBetTable(session, *p, *sub, params);
      return;
    case SC::Op::kTable:
      OnTable(session, *p, *sub, params);
      return;
    case SC::Op::kTournament:
      OnTournament(session, *p, *sub);
      return;
    case SC::Op::kConsole:
      OnConsole(session, *p, params);
      return;
    default:
      Refuse(session, code, *sub, "unknown operation");
  }
}

// ---- registration and login ----

void GameServer::RefuseLogin(SessionId session, std::uint8_t reason, std::int32_t minutes) {
  ParameterTable t = SubCode(SC::LoginEv::kRefused);
  t.Set(1, reason);
  if (reason == LoginReason::kMaintenance) t.Set(2, minutes);
  Send(session, SC::Ev::kLoginResult, t);
}

void GameServer::OnRegister(SessionId session, Player& p, const ParameterTable& params,
                            bool encrypted) {
  const std::uint8_t sub = *params.GetByte(SC::kSubCodeKey);
  auto refused = [&](const std::string& why) {
    Refuse(session, SC::Op::kRegister, sub, why);
    Send(session, SC::Ev::kRegisterResult, SubCode(SC::RegisterEv::kRefused));
  };
  if (p.place != Place::kSignIn || p.signingIn || p.account != 0) {
    Refuse(session, SC::Op::kRegister, sub, "registration in the wrong state");
    return;
  }
  if (!encrypted) return refused("registration sent without SendE");
  const auto name = params.GetString(1);
  const auto nickname = params.GetString(2);
  const auto kind = params.GetInt(3);
  if (sub != SC::RegisterOp::kRegister || !name || !nickname || !kind) {
    return refused("a key missing or mistyped");
  }
  if (*kind != 0 || !AccountService::IsDeviceName(*name) ||
      !AccountService::IsNickname(*nickname)) {
    return refused("not a device account name, nickname or kind");
  }
  if (console_.maintenance) {
    RefuseLogin(session, LoginReason::kMaintenance, console_.MaintenanceMinutes(clock_.nowMs()));
    return;
  }
  const std::string key = AddressKey(p.address);
  if (registrations_.Blocked(key, clock_.nowMs())) return refused("too many registrations");
  registrations_.Failed(key, clock_.nowMs());  // counts every attempt
  p.signingIn = true;
  StoreWork(session, [this, session, name = *name, nickname = *nickname] {
    auto out = accounts_.RegisterDevice(name, nickname);
    return [this, session, out = std::move(out)](Player& player) {
      player.signingIn = false;
      if (!out.registered) {
        Refuse(session, SC::Op::kRegister, SC::RegisterOp::kRegister, out.why);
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
    Refuse(session, SC::Op::kLogin, sub, why);
    RefuseLogin(session, reason);
  };
  if (p.place != Place::kSignIn || p.signingIn || p.account != 0) {
    Refuse(session, SC::Op::kLogin, sub, "login in the wrong state");
    return;
  }
  if (!encrypted) return refused(LoginReason::kNotSealed, "login sent without SendE");
  const auto name = params.GetString(1);
  const auto secret = params.GetString(2);  // the password, or the games-service nickname
  if ((sub != SC::LoginOp::kDevice && sub != SC::LoginOp::kGamesService) || !name || !secret) {
    return refused(LoginReason::kBadRequest, "a key missing or mistyped");
  }
  const std::int64_t now = clock_.nowMs();
  const std::string addressKey = AddressKey(p.address);
  if (addressFailures_.Blocked(addressKey, now) || accountFailures_.Blocked(*name, now)) {
    return refused(LoginReason::kTooManyFailures, "too many failed logins");
  }
  if (online_.size() >= config_.maxPlayers) {
    RefuseLogin(session, LoginReason::kServerFull);
    return;
  }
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
    if (out.account) {
      const std::int64_t seconds = clock_.nowSeconds();
      auto claim = store_.ClaimSession(out.account->id, config_.serverId, seconds,
                                       seconds - kSessionStaleSeconds);
      claimed = claim.ok() && *claim;
    }
    return [this, session, out = std::move(out), claimed, name, addressKey](Player& player) {
      player.signingIn = false;
      if (!out.account) {
        const std::int64_t failedAt = clock_.nowMs();
        if (CredentialFailure(out.reason)) {
          addressFailures_.Failed(addressKey, failedAt);
          accountFailures_.Failed(name, failedAt);
        }
        Refuse(session, SC::Op::kLogin, 0, out.why);
        RefuseLogin(session, out.reason);
        return;
      }
      accountFailures_.Forget(name);
      FinishLogin(session, player, *out.account, claimed);
    };
  });
}

void GameServer::FinishLogin(SessionId session, Player& p, const Account& account, bool claimed) {
  const bool liveHere = online_.count(account.id) != 0;
  auto release = [this, id = account.id] {
    pool_->Submit([this, id]() -> WorkerPool::Completion {
      (void)store_.ReleaseSession(id, config_.serverId);
      return nullptr;
    });
  };
  if (console_.maintenance && !account.isOperator) {
    if (claimed && !liveHere) release();
    RefuseLogin(session, LoginReason::kMaintenance, console_.MaintenanceMinutes(clock_.nowMs()));
    return;
  }
  if (liveHere || !claimed) {
    log_("session " + std::to_string(session) + ": account " + std::to_string(account.id) +
         " already has a live session");
    Send(session, SC::Ev::kLoginResult, SubCode(SC::LoginEv::kAlreadyLoggedIn));
    return;
  }
  online_[account.id] = session;
  p.account = account.id;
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
  Send(session, SC::Ev::kLoginResult, t);
}

// ---- lobby and wallet ----

void GameServer::OnLobby(SessionId session, Player& p, std::uint8_t sub) {
  const AccountId id = p.account;
  switch (sub) {
    case SC::LobbyOp::kRedGemAward:
      if (p.place != Place::kLobby) return Refuse(session, SC::Op::kLobby, sub, "not in the lobby");
      StoreWork(session, [this, session, id] {
        auto account = store_.FindAccountById(id);
        std::optional<Wallet> wallet;
        std::optional<std::int64_t> won;
        if (account && *account) {
          wallet = (*account)->wallet;
          const auto draw = lobby_.LotteryDraw(*wallet, LobbyRules::Roll(lobby_.TotalWeight()));
          if (draw) {
            if (auto after = store_.ChangeWallet(id, *draw); after) {
              wallet = *after;
              won = draw->redGems + lobby_.settings().lotteryCost;
            }
          }
        }
        return [this, session, wallet, won](Player& player) {
          if (!wallet) return Refuse(session, SC::Op::kLobby, 2, "the store did not answer");
          player.wallet = *wallet;
          if (won) {
            ParameterTable t = SubCode(SC::TournamentEv::kLottery);
            t.Set(1, LobbyRules::Clamp32(*won));
            Send(session, SC::Ev::kTournament, t);
          }
          Send(session, SC::Ev::kWallet, LobbyRules::WalletEvent(*wallet));
        };
      });
      return;
    case SC::LobbyOp::kVideoReward:
      break;
    case SC::LobbyOp::kLeaveTable:
      if (p.place != Place::kSeated) {
        return Refuse(session, SC::Op::kLobby, sub, "leaving a table while not seated");
      }
      tables_.Leave(session);
      p.place = Place::kLobby;
      SendAccess(session, p);
      return;
    default:
      return Refuse(session, SC::Op::kLobby, sub, "unknown sub-code");
  }
  // The lobby's video reward.
  if (p.place != Place::kLobby) return Refuse(session, SC::Op::kLobby, sub, "not in the lobby");
  StoreWork(session, [this, session, id] {
    auto account = store_.FindAccountById(id);
    std::optional<Wallet> wallet;
    bool paid = false;
    if (account && *account) {
      wallet = (*account)->wallet;
      if (auto reward = lobby_.VideoReward(*wallet, clock_.nowSeconds())) {
        if (auto after = store_.ChangeWallet(id, *reward); after) {
          wallet = *after;
          paid = true;
        }
      }
    }
    return [this, session, wallet, paid](Player& player) {
      if (!wallet) return Refuse(session, SC::Op::kLobby, 3, "the store did not answer");
      if (!paid) Refuse(session, SC::Op::kLobby, 3, "video reward while cooling down");
      player.wallet = *wallet;
      Send(session, SC::Ev::kWallet, LobbyRules::WalletEvent(*wallet));
    };
  });
}

void GameServer::SendAccess(SessionId session, Player& p) {
  StoreWork(session, [this, session, id = p.account] {
    auto account = store_.FindAccountById(id);
    std::optional<Wallet> wallet;
    if (account && *account) wallet = (*account)->wallet;
    return [this, session, wallet](Player& player) {
      if (!wallet) return Refuse(session, SC::Op::kBetTable, 1, "the store did not answer");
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

void GameServer::OnBetTable(SessionId session, Player& p, std::uint8_t sub,
                            const ParameterTable& params) {
  const bool atBetTable = p.place == Place::kBetTable || p.place == Place::kQueued;
  switch (sub) {
    case SC::BetTableOp::kRequestAccess:
      if (p.place != Place::kLobby) {
        return Refuse(session, SC::Op::kBetTable, sub, "bet-table access while not in the lobby");
      }
      SendAccess(session, p);
      return;
    case SC::BetTableOp::kRequestSeat: {
      if (p.place == Place::kQueued || p.place == Place::kSeated) {
        return Refuse(session, SC::Op::kBetTable, sub, "seat request while seated or waiting");
      }
      if (p.place != Place::kBetTable) {
        return Refuse(session, SC::Op::kBetTable, sub, "seat request away from the bet table");
      }
      const auto stake = params.GetInt(1);
      if (!stake) return Refuse(session, SC::Op::kBetTable, sub, "key 1 is not a 32-bit stake");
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
          if (!wallet) return Refuse(session, SC::Op::kBetTable, 2, "the store did not answer");
          player.wallet = *wallet;
          if (const char* why = stakes_.SeatRefusal(*wallet, stake, player.bigSlam)) {
            return Refuse(session, SC::Op::kBetTable, 2, why);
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
          if (first != nullptr && Find(pair->second) != nullptr) {
            tables_.Open(pair->first, pair->second, TableConfig(*first, pair->stake, pair->bigSlam),
                         clock_.nowMs());
          }
          log_("sessions " + std::to_string(pair->first) + " and " + std::to_string(pair->second) +
               " seated together at stake " + std::to_string(pair->stake) +
               (pair->bigSlam ? " (big slam)" : ""));
        };
      });
      return;
    }
    case SC::BetTableOp::kLeave:
      if (!atBetTable) return Refuse(session, SC::Op::kBetTable, sub, "not at the bet table");
      matchmaker_.Remove(session);
      p.place = Place::kLobby;
      return;
    case SC::BetTableOp::kVideoReward:
      if (!atBetTable) return Refuse(session, SC::Op::kBetTable, sub, "not at the bet table");
      StoreWork(session, [this, session, id = p.account] {
        auto account = store_.FindAccountById(id);
        std::optional<Wallet> wallet;
        bool paid = false;
        const std::int64_t now = clock_.nowSeconds();
        if (account && *account) {
          wallet = (*account)->wallet;
          if (auto reward = lobby_.VideoReward(*wallet, now)) {
            if (auto after = store_.ChangeWallet(id, *reward); after) {
              wallet = *after;
              paid = true;
            }
          }
        }
        return [this, session, wallet, paid, now](Player& player) {
          if (!wallet) return Refuse(session, SC::Op::kBetTable, 6, "the store did not answer");
          if (!paid) Refuse(session, SC::Op::kBetTable, 6, "video reward while cooling down");
          player.wallet = *wallet;
          ParameterTable t = SubCode(SC::BetTableEv::kVideoRewardPaid);
          t.Set(1, LobbyRules::Clamp32(wallet->silver));
          t.Set(2, LobbyRules::SecondsUntilVideo(*wallet, now));
          Send(session, SC::Ev::kBetTable, t);
        };
      });
      return;
    default:
      return Refuse(session, SC::Op::kBetTable, sub, "unknown sub-code");
  }
}

void GameServer::OnTable(SessionId session, Player& p, std::uint8_t sub,
                         const ParameterTable& params) {
  if (p.place != Place::kSeated || !tables_.Seated(session)) {
    return Refuse(session, SC::Op::kTable, sub, "table message while not seated");
  }
  tables_.Operation(session, params, clock_.nowMs());
}

TableEngine::Config GameServer::TableConfig(const Player& p, std::int32_t stake,
                                            bool bigSlam) const {
  TableEngine::Config c;
  c.stake = stake;
  c.bigSlam = bigSlam;
  c.bigStake = StakeRules::BigBet(stake, stakes_.MaxBet(p.wallet));
  return c;
}

// The winner receives the stake times the tier's multiplier (gold at a big-slam table), the
// loser pays it down to zero at most; then both get the bet-table event with their wallets.
void GameServer::Settle(const TableHost::Settlement& done) {
  const int winner = done.outcome.winner;
  if (done.outcome.voided) log_("error: hand void, no coins moved: " + done.outcome.voidReason);
  for (int s = 0; s < 2; ++s) {
    const SessionId session = done.seats[static_cast<std::size_t>(s)];
    Player* p = session != 0 ? Find(session) : nullptr;
    if (p == nullptr) continue;
    if (winner >= 0) {
      WalletChange change;
      const std::int64_t amount = s == winner ? done.outcome.amount : -done.outcome.amount;
      (done.config.bigSlam ? change.gold : change.silver) = amount;
      change.floorAtZero = true;
      change.reason = "hand";
      // Silver won at an ordinary table counts towards a running tournament period.
      const bool ranked = s == winner && !done.config.bigSlam;
      StoreWork(session, [this, id = p->account, change, ranked] {
        if (!store_.ChangeWallet(id, change) || !ranked) return std::function<void(Player&)>();
        auto recorded = tournament_.RecordWin(store_, id, change.silver, clock_.nowSeconds());
        if (recorded) return std::function<void(Player&)>();
        // Logged back on the game thread, which owns the log.
        return std::function<void(Player&)>([this, why = recorded.error().message()](Player&) {
          log_("tournament winnings not recorded: " + why);
        });
      });
    }
    SendAccess(session, *p);
  }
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
  log_("hand ended: " +
       std::string(winner < 0 ? "drawn" : "seat " + std::to_string(winner) + " won ") +
       (winner < 0 ? "" : std::to_string(done.outcome.amount)));
}
// ---- tournament ----

void GameServer::OnTournament(SessionId session, Player& p, std::uint8_t sub) {
  if (p.place != Place::kLobby) {
    return Refuse(session, SC::Op::kTournament, sub, "tournament request outside the lobby");
  }
  using Op = SC::TournamentOp;
  if (sub != Op::kStatus && sub != Op::kJoin && sub != Op::kEndAndClaim && sub != Op::kRanking) {
    return Refuse(session, SC::Op::kTournament, sub, "unknown sub-code");
  }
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
        return Refuse(session, SC::Op::kTournament, sub, "store: " + answer.error().message());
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

void GameServer::OnConsole(SessionId session, Player& p, const ParameterTable& params) {
  const std::uint8_t sub = *params.GetByte(SC::kSubCodeKey);
  if (!p.isOperator) {
    return Refuse(session, SC::Op::kConsole, sub, "console operation from a player");
  }
  auto command = ConsoleCommand::Parse(params);
  if (!command) return Refuse(session, SC::Op::kConsole, sub, command.error().message());
  using Op = SC::ConsoleOp;
  log_("operator session " + std::to_string(session) + ": console " + std::to_string(sub));
  switch (command->subCode) {
    case Op::kBroadcast:
      Broadcast(command->text);
      return;
    case Op::kDisconnectAll:
      for (auto& [id, player] : players_) {
        if (!player.isOperator) host_->Drop(id);
      }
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
      t.Set(1, static_cast<std::int32_t>(online_.size()));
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
  for (const auto& [id, player] : players_) {
    if (player.account != 0) Send(id, SC::Ev::kBroadcast, t);
  }
}

// ---- timers ----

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
    tables_.Open(waiting, 0, TableConfig(*p, p->stake, p->bigSlam), now);
    log_("session " + std::to_string(waiting) + " seated with a bot at stake " +
         std::to_string(p->stake));
  }
  tables_.Tick(now);
  if (console_.maintenance && !maintenanceDone_ && now >= console_.maintenanceAtMs) {
    maintenanceDone_ = true;
    std::size_t dropped = 0;
    for (auto& [id, player] : players_) {
      if (!player.isOperator) {
        host_->Drop(id);
        ++dropped;
      }
    }
    log_("maintenance: " + std::to_string(dropped) + " sessions disconnected");
  }
  // The session rows say "live here" to other servers while the heartbeat runs.
  if (now - lastHeartbeatMs_ >= kHeartbeatMs) {
    lastHeartbeatMs_ = now;
    pool_->Submit([this]() -> WorkerPool::Completion {
      (void)store_.Heartbeat(config_.serverId, clock_.nowSeconds());
      return nullptr;
    });
  }
  if (now - lastSweepMs_ >= 60000) {
    lastSweepMs_ = now;
    addressFailures_.Sweep(now);
    accountFailures_.Sweep(now);
    registrations_.Sweep(now);
  }
}

}  // namespace mj::server
