#include "LoadClient.h"

#include <algorithm>

#include "LoadPlayer.h"
#include "protocol/BareMessage.h"
#include "protocol/BetTableAccess.h"
#include "protocol/DeviceLogin.h"
#include "protocol/LoginRefusal.h"
#include "protocol/MJ13Message.h"
#include "protocol/MessageRecord.h"
#include "protocol/RegisterRequest.h"
#include "protocol/Registered.h"
#include "protocol/SeatGrant.h"
#include "protocol/SeatRequest.h"
#include "protocol/ServerCode.h"

namespace mj::load {

namespace {

using SC = ServerCode;

constexpr const char* kApplicationName = "ZUServer";

// A well-mixed seed per client: the first draws of a small seed are small, which would drop
// every client's first datagrams alike.
unsigned Seed(int index) {
  std::uint64_t z = static_cast<std::uint64_t>(index) + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return static_cast<unsigned>((z ^ (z >> 31)) % 2147483646u) + 1u;
}

}  // namespace

LoadClient::LoadClient(int index, LoadAccount& account, const ClientEnv& env)
    : index_(index),
      account_(account),
      env_(env),
      random_(Seed(index)),
      player_(env.options->simplePlayer ? LoadPlayer::Style::kSimple : LoadPlayer::Style::kBot) {
  onLink_ = std::make_shared<NetService::ConnectEventHandler>([this](bool up) { OnLink(up); });
  onEvent_ = std::make_shared<NetService::EventHandler>(
      [this](std::uint8_t code, const ParameterTable& params) { OnEvent(code, params); });
  net_.AddConnectEvent(onLink_);
  net_.AddEvent(onEvent_);
  const double drop = env_.options->dropPercent;
  if (drop > 0) {
    // The transport has no hook on what it sends: only received datagrams are dropped.
    const auto threshold =
        static_cast<std::uint32_t>(drop / 100.0 * static_cast<double>(std::minstd_rand::max()));
    net_.SetPacketFilter(
        [this, threshold](std::span<const std::uint8_t>) { return random_() < threshold; });
  }
}

LoadClient::~LoadClient() {
  net_.RemoveConnectEvent(onLink_);
  net_.RemoveEvent(onEvent_);
}

void LoadClient::Count(const std::string& kind, const std::string& detail) {
  env_.stats->Count(kind);
  if (env_.say) {
    env_.say("client " + std::to_string(index_) + ": " + kind +
             (detail.empty() ? "" : " (" + detail + ")"));
  }
}

void LoadClient::Step(LoadClock::time_point now) {
  now_ = now;
  if (phase_ == Phase::kDone) return;
  if (phase_ == Phase::kIdle) {
    if (!stopping_ && now >= connectAt_) Connect(now);
    return;
  }
  net_.Service();
  if (queued_ && now_ >= queued_->at && linkUp_) {
    Queued q = std::move(*queued_);
    queued_.reset();
    SendNow(q.code, q.params, false, q.what, q.timed);
    lastPaced_ = now_;
  }
  if (awaiting_ && linkUp_ &&
      now_ - awaiting_->sent > std::chrono::milliseconds(env_.options->answerTimeoutMs)) {
    awaiting_.reset();
    Count(LoadStats::kLost);
  }
}

void LoadClient::Stop() {
  stopping_ = true;
  queued_.reset();
  awaiting_.reset();
  if (phase_ == Phase::kIdle) {
    phase_ = Phase::kDone;
    return;
  }
  if (phase_ != Phase::kDone) net_.Disconnect();
}

void LoadClient::Connect(LoadClock::time_point now) {
  auto target = env_.pickServer(index_, attempts_++);
  if (!target) {
    Count("web host failed", target.error().message());
    if (!env_.options->reconnect) {
      phase_ = Phase::kDone;
      return;
    }
    Retry(nullptr);
    connectAt_ = now + std::chrono::milliseconds(500 << std::min(failures_, 4));
    return;
  }
  ClientPeerSettings settings;
  settings.serverPublicKey = target->key;
  const int spread = env_.options->sourceAddresses;
  if (spread > 0 && target->host.rfind("127.", 0) == 0) {
    settings.bindAddress = "127.0.0." + std::to_string(2 + index_ % spread);
  }
  net_.SetPeerSettings(settings);
  phase_ = Phase::kConnecting;
  // A link that cannot start says so through OnLink(false) at once.
  (void)net_.Connect(target->host, target->port, kApplicationName);
}

void LoadClient::Retry(const char* kind) {
  if (kind != nullptr) env_.stats->Count(kind);
  ++failures_;
  // Back-off with jitter, so that a dropped server's players do not come back in one wave.
  const int base = 500 << std::min(failures_, 4);
  connectAt_ = now_ + std::chrono::milliseconds(base + static_cast<int>(random_() % base));
  phase_ = Phase::kIdle;
}

void LoadClient::LeftSeat() {
  if (seated_) env_.stats->seated--;
  seated_ = false;
  if (handRunning_ || endSeen_) outcomeLost_ = true;
  handRunning_ = false;
  endSeen_ = false;
}

void LoadClient::OnLink(bool up) {
  if (up) {
    linkUp_ = true;
    phase_ = Phase::kSigningIn;
    if (account_.password.empty()) {
      const RegisterRequest request{
          .name = account_.name, .nickname = "load" + std::to_string(index_), .kind = 0};
      SendNow(request.kCode, request.ToDictionary(), true, Await::kRegister, true);
    } else {
      const DeviceLogin login{.name = account_.name, .password = account_.password};
      SendNow(login.kCode, login.ToDictionary(), true, Await::kLogin, true);
    }
    return;
  }
  const bool wasUp = linkUp_;
  linkUp_ = false;
  awaiting_.reset();
  queued_.reset();
  if (signedIn_) env_.stats->signedIn--;
  signedIn_ = false;
  LeftSeat();
  if (stopping_) {
    phase_ = Phase::kDone;
    return;
  }
  if (retrying_) {
    retrying_ = false;
    Retry(nullptr);
    return;
  }
  // What a player sees: the connection-error dialog ("無法連上伺服器").
  const std::string why = net_.DebugMessage();
  Count(LoadStats::kConnection,
        std::string(wasUp ? "the link dropped" : "no link") + (why.empty() ? "" : ": " + why));
  if (env_.options->reconnect) {
    Retry(nullptr);
  } else {
    phase_ = Phase::kDone;
  }
}

void LoadClient::OnEvent(std::uint8_t code, const ParameterTable& params) {
  if (!env_.tap) {
    Handle(code, params);
    return;
  }
  ParameterTable copy = params;
  const int times = env_.tap(index_, code, copy);
  for (int i = 0; i < times; ++i) Handle(code, copy);
}

bool LoadClient::Answers(Await what) {
  if (!awaiting_ || awaiting_->what != what) {
    Count(LoadStats::kDuplicate, "event with nothing asked");
    return false;
  }
  if (awaiting_->timed) {
    now_ = LoadClock::now();
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now_ - awaiting_->sent).count();
    const auto at =
        std::chrono::duration_cast<std::chrono::milliseconds>(now_ - env_.start).count();
    env_.stats->Latency(static_cast<std::uint32_t>(std::max<std::int64_t>(0, micros)),
                        what == Await::kRegister || what == Await::kLogin,
                        static_cast<std::uint32_t>(at));
  }
  awaiting_.reset();
  failures_ = 0;
  return true;
}

void LoadClient::SendNow(std::uint8_t code, const ParameterTable& params, bool sealed, Await what,
                         bool timed) {
  now_ = LoadClock::now();
  if (sealed) {
    net_.SendE(code, params);
  } else {
    net_.Send(code, params);
  }
  env_.stats->operations++;
  awaiting_ = Awaiting{what, now_, timed};
}

void LoadClient::Pace(std::uint8_t code, ParameterTable params, Await what, bool timed) {
  // People do not act in step: each wait is the interval give or take a half, so the tables
  // that all opened at once do not send their operations in one wave every interval.
  const int interval = env_.options->opIntervalMs;
  const int wait = interval == 0 ? 0 : interval / 2 + static_cast<int>(random_() % interval);
  const auto at = std::max(now_, lastPaced_ + std::chrono::milliseconds(wait));
  // A newer offer replaces an answer not sent yet: the table has moved on.
  queued_ = Queued{code, std::move(params), what, timed, at};
}

void LoadClient::Handle(std::uint8_t code, const ParameterTable& params) {
  if (stopping_) return;
  switch (code) {
    case SC::Ev::kRegisterResult:
      OnRegister(params);
      break;
    case SC::Ev::kLoginResult:
      OnLogin(params);
      break;
    case SC::Ev::kBetTable:
      OnBetTable(params);
      break;
    case SC::Ev::kTable:
      OnTable(params);
      break;
    case SC::Ev::kWallet:
    case SC::Ev::kTournament:
    case SC::Ev::kBroadcast:
      break;
    default:
      Count(LoadStats::kProtocol, "event " + std::to_string(code));
      break;
  }
}

void LoadClient::OnRegister(const ParameterTable& params) {
  if (!Answers(Await::kRegister)) return;
  const auto registered = Registered::ToData(params);
  if (!registered || registered->password.empty()) {
    Count("registration refused");
    stopping_ = true;
    net_.Disconnect();
    return;
  }
  account_.password = registered->password;
  const DeviceLogin login{.name = account_.name, .password = registered->password};
  SendNow(login.kCode, login.ToDictionary(), true, Await::kLogin, true);
}

void LoadClient::OnLogin(const ParameterTable& params) {
  if (!Answers(Await::kLogin)) return;
  if (const auto reply = LoginReply::ToData(params)) {
    SignedIn(*reply);
    return;
  }
  if (MessageRecord::Names<LoginReply>(SC::Ev::kLoginResult, params)) {
    Count(LoadStats::kProtocol, "login reply refused as a record");
    return;
  }
  if (AlreadyLoggedIn::ToData(params)) {
    // Live on another server (a killed one's rows stay live until their heartbeat ages).
    retrying_ = true;
    env_.stats->Count("login: already logged in elsewhere");
    net_.Disconnect();
    return;
  }
  const auto refusal = LoginRefusal::ToData(params);
  const std::uint8_t reason = refusal ? refusal->reason : 0;
  if (reason == SC::LoginRefusal::kServerFull) {
    retrying_ = true;
    env_.stats->Count("login refused: server full");
    net_.Disconnect();
    return;
  }
  Count("login refused: reason " + std::to_string(reason));
  stopping_ = true;
  net_.Disconnect();
}

void LoadClient::SignedIn(const LoginReply& reply) {
  const std::int32_t silver = reply.silverCoin;
  signedIn_ = true;
  env_.stats->signedIn++;
  env_.stats->logins++;
  if (everSignedIn_) {
    env_.stats->reconnects++;
  } else {
    env_.stats->FirstLogin(
        std::chrono::duration_cast<std::chrono::microseconds>(now_ - env_.start).count());
  }
  everSignedIn_ = true;
  phase_ = Phase::kLobby;
  if (reply.away) {
    // A hand that ended while the link was down, already in the wallet.
    const std::int64_t coins = reply.away->coins;
    if (outcomeLost_ && !reply.away->gold && !goldTable_ && silver != handBefore_ + coins) {
      Count(LoadStats::kWallet, "away result " + std::to_string(coins) + ", wallet " +
                                    std::to_string(handBefore_) + " -> " + std::to_string(silver));
    }
    outcomeLost_ = false;
  } else if (reply.hand) {
    // Back at a running hand: its ready brings the snapshot.
    env_.stats->rejoins++;
    stake_ = reply.hand->stake;
    goldTable_ = reply.hand->gold;
    if (!outcomeLost_) handBefore_ = silver;
    outcomeLost_ = false;
    wallet_ = silver;
    seated_ = true;
    env_.stats->seated++;
    phase_ = Phase::kSeated;
    SendNow(SC::Op::kTable, LoadPlayer::Ready(), false, Await::kTable, false);
    return;
  } else if (outcomeLost_) {
    // The hand's server went away: void, or settled before its end reached us.
    outcomeLost_ = false;
  } else if (wallet_ && *wallet_ != silver) {
    Count(LoadStats::kWallet,
          "signed in with " + std::to_string(silver) + ", last seen " + std::to_string(*wallet_));
  }
  wallet_ = silver;
  SendNow(BetTableAccessRequest::kCode, BetTableAccessRequest{}.ToDictionary(), false,
          Await::kAccess, true);
}

void LoadClient::OnBetTable(const ParameterTable& params) {
  if (MessageRecord::Names<BetTableAccess>(SC::Ev::kBetTable, params)) {
    const auto access = BetTableAccess::ToData(params);
    if (!access) {
      Count(LoadStats::kProtocol, "access refused as a record");
      return;
    }
    const std::int32_t silver = access->silverCoin;
    if (endSeen_) {
      // The release after a hand: the wallet must be the one before plus the end's net.
      endSeen_ = false;
      if (!goldTable_ && silver != handBefore_ + handNet_) {
        Count(LoadStats::kWallet, std::to_string(handBefore_) + " + " + std::to_string(handNet_) +
                                      " != " + std::to_string(silver));
      }
      LeftSeat();
    } else if (!Answers(Await::kAccess)) {
      return;
    }
    wallet_ = silver;
    goldTable_ = access->bigSlam;
    phase_ = Phase::kLobby;
    stake_ = std::clamp(env_.options->stake, 1, std::max(1, access->maxBet));
    const SeatRequest seat{.stake = stake_};
    Pace(seat.kCode, seat.ToDictionary(), Await::kSeat, false);
    return;
  }
  if (MessageRecord::Names<SeatGrant>(SC::Ev::kBetTable, params)) {
    if (!SeatGrant::ToData(params)) {
      Count(LoadStats::kProtocol, "seat grant refused as a record");
      return;
    }
    if (!Answers(Await::kSeat)) return;
    seated_ = true;
    env_.stats->seated++;
    handBefore_ = wallet_.value_or(0);
    phase_ = Phase::kSeated;
    Pace(SC::Op::kTable, LoadPlayer::Ready(), Await::kTable, false);
    return;
  }
  if (BetTableMaintenance::ToData(params)) {
    Count("maintenance");
    retrying_ = true;
    net_.Disconnect();
    return;
  }
}

void LoadClient::OnTable(const ParameterTable& params) {
  if (!seated_) {
    Count(LoadStats::kProtocol, "table record while not seated");
    return;
  }
  const LoadPlayer::Step step = player_.OnRecord(params);
  if (step.malformed) {
    Count(LoadStats::kProtocol, "table record " + std::to_string(params.GetByte(0).value_or(0)));
    return;
  }
  // Any table record answers a table operation; the timed ones are answered by the server alone.
  if (awaiting_ && awaiting_->what == Await::kTable) Answers(Await::kTable);
  if (step.handStarted) {
    if (handRunning_) {
      Count(LoadStats::kDuplicate, "a second deal");
      return;
    }
    handRunning_ = true;
  }
  if (step.handEnded) {
    if (!handRunning_) {
      Count(LoadStats::kDuplicate, "an end without a hand");
      return;
    }
    handRunning_ = false;
    endSeen_ = true;
    handNet_ = LoadPlayer::HandNet(*step.end, stake_, handBefore_);
    env_.stats->hands++;
    queued_.reset();
    return;
  }
  if (step.answer) Pace(SC::Op::kTable, *step.answer, Await::kTable, step.timed);
}

}  // namespace mj::load
