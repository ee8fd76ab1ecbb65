/*
 * Takes a session from connecting, through registration or login, to the lobby or back into its
 * running hand, and gives up the account's session row when it leaves. Handlers check the request
 * and the attempt limits first, then set signingIn and queue store work; the completion that work
 * returns clears the flag and answers. The registry says who is online, while releasing_ tells
 * FinishLogin that a row release is still queued and the row must be claimed again. Tick has to be
 * called regularly, as it enforces the sign-in deadline and sweeps the attempt counters.
 */
#include "SignInFamily.h"

#include <utility>

#include "protocol/BareMessage.h"
#include "protocol/DeviceLogin.h"
#include "protocol/GamesServiceLogin.h"
#include "protocol/LoginRefusal.h"
#include "protocol/RegisterRequest.h"
#include "protocol/Registered.h"
#include "protocol/ServerCode.h"
#include "server/accounts/LoginReason.h"

namespace mj::server {
namespace {

using SC = ServerCode;
using Refusal = ServerMetrics::Refusal;

// Key for addressAttempts_ and registrations_; accountAttempts_ is keyed by the bare account name.
std::string AddressKey(const std::string& address) { return "address " + address; }

// The player state, the running hand that holds the account's seat and the result of a hand
// that ended while it was away.
LoginReply LoginReplyOf(const Account& account, const LobbyRules& lobby, std::int64_t nowSeconds,
                        std::int32_t interstitialMode, const TableEngine::Config* hand,
                        const std::optional<AwayHand>& away) {
  LoginReply reply =
      lobby.LoginState(account.wallet, account.nickname, nowSeconds, interstitialMode);
  if (hand != nullptr) {
    reply.hand =
        RunningHand{.stake = hand->stake, .bigStake = hand->bigStake, .gold = hand->bigSlam};
  }
  if (away) reply.away = LobbyRules::AwayRecord(*away);
  return reply;
}

}  // namespace

// The attempt windows are configured in seconds but compared with NowMs, hence the factor of 1000:
// 600 s becomes 600000 ms. accounts_ receives the raw pointer of verifier_, so verifier_ must be
// initialised before it.
SignInFamily::SignInFamily(ServerContext& ctx, const DevicePasswords::Key& passwordKey,
                           std::unique_ptr<GamesServiceVerifier> verifier,
                           const ConsoleState& console, SeatHolder& seats, BetTableAccess& betTable)
    : ctx_(ctx),
      console_(console),
      seats_(seats),
      betTable_(betTable),
      verifier_(std::move(verifier)),
      accounts_(ctx.store(), ctx.config().accounts, verifier_.get(), DevicePasswords(passwordKey)),
      lobby_(ctx.config().lobby),
      addressAttempts_(ctx.config().loginFailuresPerAddress,
                       ctx.config().loginFailureWindowSeconds * 1000),
      accountAttempts_(ctx.config().loginFailuresPerAccount,
                       ctx.config().loginFailureWindowSeconds * 1000),
      registrations_(ctx.config().registrationsPerAddress,
                     ctx.config().loginFailureWindowSeconds * 1000),
      lastSweepMs_(ctx.NowMs()) {}

// Both operations arrive only sealed, one at a time per session (a second one while the first
// is worked on is refused as busy).
void SignInFamily::Register(Operations& operations) {
  // Each row is open in kSignIn alone, so once FinishLogin has moved a session to the lobby or a
  // seat it can't register or log in again.
  const auto row = [](std::uint8_t code, int sub, StorePurpose purpose, const char* what,
                      Operations::Table::Handler handler) {
    return Operations::Row{code,    sub,  Operations::kSignIn, true, true,
                           purpose, what, std::move(handler)};
  };
  operations.Add(row(SC::Op::kRegister, SC::RegisterOp::kRegister, StorePurpose::kRegister,
                     "registration", [this](Call& c) { OnRegister(c); }));
  // Catches the sub-codes without a row of their own, so that the client gets an answer instead of
  // a silent refusal by the table.
  operations.Add(row(SC::Op::kRegister, Operations::kAnySub, StorePurpose::kRegister,
                     "registration", [this](Call& c) {
                       RefuseRegistration(c.session, c.sub, Refusal::kBadRequest,
                                          "a key missing or mistyped");
                     }));
  for (const std::uint8_t sub : {SC::LoginOp::kDevice, SC::LoginOp::kGamesService}) {
    operations.Add(
        row(SC::Op::kLogin, sub, StorePurpose::kLogin, "login", [this](Call& c) { OnLogin(c); }));
  }
  operations.Add(
      row(SC::Op::kLogin, Operations::kAnySub, StorePurpose::kLogin, "login", [this](Call& c) {
        RefuseLoginWith(c, LoginReason::kBadRequest, "a key missing or mistyped");
      }));
  for (const std::uint8_t code : {SC::Op::kRegister, SC::Op::kLogin}) {
    operations.Respond(code, [this, code](SessionId session, OperationRefusal refused) {
      AnswerRefusal(session, code, refused);
    });
  }
}

// The client waits for an answer to a registration or login sent in the plain, and to a login
// without a sub-code.
void SignInFamily::AnswerRefusal(SessionId session, std::uint8_t code, OperationRefusal refused) {
  // Only the refusals named here are answered. Others, such as a second login while the first is
  // being worked on, are counted and logged by the dispatch but send nothing to the client.
  if (code == SC::Op::kRegister) {
    if (refused == OperationRefusal::kNotSealed) {
      ctx_.Send(session, RegisterRefused{});
    }
    return;
  }
  if (refused == OperationRefusal::kNoSubCode) RefuseLogin(session, LoginReason::kBadRequest);
  if (refused == OperationRefusal::kNotSealed) RefuseLogin(session, LoginReason::kNotSealed);
}

// signingInFromAddress includes this session: with a limit of 4, the fifth one arrives as 5, is
// dropped, and the log speaks of 4 already there. The deadline entry of a dropped session stays in
// signInDue_, where Tick skips it once the session is gone.
void SignInFamily::Connected(SessionId session, std::size_t signingInFromAddress) {
  // Each deadline is the current time plus the same interval, so the queue stays sorted and Tick
  // can stop at the first entry that isn't due.
  signInDue_.emplace_back(ctx_.NowMs() + ctx_.config().signInDeadlineSeconds * 1000, session);
  // Sessions that never log in must not hold the slots: an address keeps only a few waiting.
  if (signingInFromAddress > ctx_.config().signInSessionsPerAddress) {
    ctx_.Log("session " + std::to_string(session) + ": dropped, its address already has " +
             std::to_string(signingInFromAddress - 1) + " sessions signing in");
    ctx_.Drop(session);
  }
}

// Returns the account the session was logged in as, or 0 if it never got that far.
AccountId SignInFamily::Forget(SessionId session) {
  betTable_.LeaveQueue(session);
  ctx_.refusals().Forget(session);
  return ctx_.sessions().Remove(session);
}

void SignInFamily::Disconnected(SessionId session) {
  // A session that ReplaceSession has already forgotten ends here. Without this check its late
  // disconnect could silence the seat that the new login has just rejoined.
  if (ctx_.sessions().Find(session) == nullptr) return;
  const AccountId id = Forget(session);
  if (id == 0) return;
  // The seat stays the account's until its hand ends; only its messages stop. So does its
  // session row: signed in on another server meanwhile, it would hold two seats.
  seats_.Leave(id);
  ctx_.Log("session " + std::to_string(session) + ": account " + std::to_string(id) + " left");
  // Must follow Forget: while the registry still has the account online, Release returns without
  // doing anything.
  Release(id);
}

// Forgets the old session before dropping it, so that the disconnect that follows finds nothing to
// undo. The session row isn't released, because the new login has claimed it and goes on using it.
void SignInFamily::ReplaceSession(SessionId old, AccountId id) {
  if (old == 0) return;
  Forget(old);
  seats_.Leave(id);
  ctx_.Drop(old);
  ctx_.Log("session " + std::to_string(old) + ": account " + std::to_string(id) +
           " replaced by a new login");
}

void SignInFamily::Release(AccountId id) {
  if (seats_.Seated(id) || ctx_.sessions().Online(id)) return;
  // A count rather than a flag, as several releases can be queued for one account: with two
  // queued, the first completion leaves 1 and keeps the entry, the second reaches 0 and erases it.
  ++releasing_[id];
  ctx_.AccountWork(id, [this, id] {
    auto released = ctx_.metrics().TimeStore(StorePurpose::kSession, [&] {
      return ctx_.store().ReleaseSession(id, ctx_.config().serverId);
    });
    return [this, id, why = released ? std::string() : released.error().message()] {
      if (auto it = releasing_.find(id); it != releasing_.end() && --it->second == 0) {
        releasing_.erase(it);
      }
      if (!why.empty()) ctx_.StoreFailed(id, "session row release", why);
    };
  });
}

void SignInFamily::KeepAwayHand(AccountId id, const AwayHand& away) {
  ctx_.AccountWork(id, [this, id, away] {
    // Not the settlement: booked apart from it.
    auto kept = ctx_.metrics().TimeStore(StorePurpose::kOther,
                                         [&] { return ctx_.store().PutAwayHand(id, away); });
    return [this, id, why = kept ? std::string() : kept.error().message()] {
      if (!why.empty()) ctx_.StoreFailed(id, "away hand result", why);
    };
  });
}

void SignInFamily::Tick(std::int64_t now) {
  // Sessions past the sign-in deadline without a login.
  while (!signInDue_.empty() && signInDue_.front().first <= now) {
    const SessionId due = signInDue_.front().second;
    signInDue_.pop_front();
    const Player* p = ctx_.sessions().Find(due);
    // Gone or logged in by now, so nothing is due. A login still being checked has account 0 as
    // well and is dropped at the deadline like an idle session.
    if (p == nullptr || p->account != 0) continue;
    ctx_.Log("session " + std::to_string(due) + ": dropped, no login within " +
             std::to_string(ctx_.config().signInDeadlineSeconds) + " s");
    ctx_.Drop(due);
  }
  // Once a minute is enough for sweeping; the limits themselves are checked by Blocked at each
  // attempt.
  if (now - lastSweepMs_ >= 60000) {
    lastSweepMs_ = now;
    addressAttempts_.Sweep(now);
    accountAttempts_.Sweep(now);
    registrations_.Sweep(now);
  }
}

// ---- registration ----

void SignInFamily::RefuseRegistration(SessionId session, std::uint8_t sub, Refusal reason,
                                      const std::string& why) {
  ctx_.Refuse(session, SC::Op::kRegister, sub, reason, why);
  ctx_.Send(session, RegisterRefused{});
}

void SignInFamily::OnRegister(Call& call) {
  const SessionId session = call.session;
  Player& p = call.player;
  const auto request = RegisterRequest::ToData(call.params);
  if (!request) {
    return RefuseRegistration(session, call.sub, Refusal::kBadRequest, "a key missing or mistyped");
  }
  if (request->kind != 0 || !AccountService::IsDeviceName(request->name) ||
      !AccountService::IsNickname(request->nickname)) {
    return RefuseRegistration(session, call.sub, Refusal::kBadRequest,
                              "not a device account name, nickname or kind");
  }
  // Maintenance is answered with a login refusal, which can carry the minutes, and goes through
  // SendLoginRefusal directly so that the login metric doesn't count a registration.
  if (console_.maintenance) {
    SendLoginRefusal(session, LoginReason::kMaintenance, console_.MaintenanceMinutes(ctx_.NowMs()));
    return;
  }
  const std::string key = AddressKey(p.address);
  if (registrations_.Blocked(key, ctx_.NowMs())) {
    return RefuseRegistration(session, call.sub, Refusal::kRateLimited, "too many registrations");
  }
  // Reached only by well-formed requests that aren't blocked, so the refusals above don't use up
  // the address's allowance.
  registrations_.Failed(key, ctx_.NowMs());  // counts every attempt
  p.signingIn = true;
  // The job outlives this call and so captures copies of the request's fields. The completion
  // works on the Player it is handed, not on p.
  ctx_.StoreWork(call, [this, session, name = request->name, nickname = request->nickname] {
    auto out = accounts_.RegisterDevice(name, nickname);
    return [this, session, out = std::move(out)](Player& player) {
      // Cleared before the outcome is looked at, so that a refused session can try again.
      player.signingIn = false;
      if (!out.registered) {
        return RefuseRegistration(session, SC::RegisterOp::kRegister, Refusal::kRegistration,
                                  out.why);
      }
      ctx_.Log("session " + std::to_string(session) + ": registered a device account");
      ctx_.Send(session, Registered{.password = out.password});
    };
  });
}

// ---- login ----

void SignInFamily::RefuseLogin(SessionId session, std::uint8_t reason, std::int32_t minutes) {
  ctx_.metrics().LoginRefused(reason);
  SendLoginRefusal(session, reason, minutes);
}

// The minutes are sent for kMaintenance only; for other reasons the argument is ignored.
void SignInFamily::SendLoginRefusal(SessionId session, std::uint8_t reason, std::int32_t minutes) {
  ctx_.Send(session, LoginRefusal{.reason = reason,
                                  .minutes = reason == LoginReason::kMaintenance
                                                 ? std::optional<std::int32_t>(minutes)
                                                 : std::nullopt});
}

// Counts the refusal twice on purpose: Refuse adds it to the session's refusals, which can lead to
// a drop, and RefuseLogin adds it to the login metric before answering.
void SignInFamily::RefuseLoginWith(const Call& call, std::uint8_t reason, const std::string& why) {
  ctx_.Refuse(call.session, SC::Op::kLogin, call.sub, ServerMetrics::RefusalOfLogin(reason), why);
  RefuseLogin(call.session, reason);
}

// Doesn't go through Refuse, so it adds nothing towards the session's refusal limit.
void SignInFamily::AlreadyLoggedIn(SessionId session, AccountId account) {
  ctx_.Log("session " + std::to_string(session) + ": account " + std::to_string(account) +
           " already has a live session");
  ctx_.metrics().AlreadyLoggedIn();
  // Inside this class the plain name means this method, so the message type needs its namespace.
  ctx_.Send(session, mj::AlreadyLoggedIn{});
}

// Runs the cheap checks in order (parse, live account, attempt limits, room on the server, form of
// the names) and only then queues the password or token check. An attempt turned away before the
// counting below leaves both attempt counters unchanged.
void SignInFamily::OnLogin(Call& call) {
  const SessionId session = call.session;
  Player& p = call.player;
  const std::uint8_t sub = call.sub;
  // The device's password, or the games-service nickname and its ID token.
  std::string name, secret, token;
  if (sub == SC::LoginOp::kDevice) {
    auto login = DeviceLogin::ToData(call.params);
    if (!login) return RefuseLoginWith(call, LoginReason::kBadRequest, "a key missing or mistyped");
    name = std::move(login->name);
    secret = std::move(login->password);
  } else {
    auto login = GamesServiceLogin::ToData(call.params);
    if (!login) return RefuseLoginWith(call, LoginReason::kBadRequest, "a key missing or mistyped");
    name = std::move(login->account);
    secret = std::move(login->nickname);
    token = std::move(login->token);
  }
  // An account live here is answered before any work, so a known password buys no hashing.
  // A device account's password lives on one device: a second login with it is that device
  // again on a new link while the old one is half-alive, and replaces it once checked.
  const auto live = ctx_.sessions().AccountNamed(name);
  if (live && sub != SC::LoginOp::kDevice) return AlreadyLoggedIn(session, *live);
  const std::int64_t now = ctx_.NowMs();
  const std::string addressKey = AddressKey(p.address);
  if (addressAttempts_.Blocked(addressKey, now) || accountAttempts_.Blocked(name, now)) {
    return RefuseLoginWith(call, LoginReason::kTooManyFailures, "too many login attempts");
  }
  if (ctx_.sessions().OnlineCount() >= ctx_.config().maxPlayers) {
    return RefuseLogin(session, LoginReason::kServerFull);
  }
  // Counted as it starts, whatever comes of it, so parallel attempts cannot pass the limit.
  addressAttempts_.Failed(addressKey, now);
  accountAttempts_.Failed(name, now);
  // Holds the check that fits the login kind, so that the store job below is the same for both. It
  // runs inside that job, not here.
  std::function<AccountService::LoginOutcome()> check;
  if (sub == SC::LoginOp::kDevice) {
    if (!AccountService::IsDeviceName(name)) {
      return RefuseLoginWith(call, LoginReason::kBadRequest, "not a device account name");
    }
    check = [this, name, password = secret] { return accounts_.LoginDevice(name, password); };
  } else {
    // For this kind of login, secret holds the nickname.
    if (name.empty() || name.size() > 255 || !AccountService::IsNickname(secret)) {
      return RefuseLoginWith(call, LoginReason::kBadRequest, "a key missing or mistyped");
    }
    check = [this, name, nickname = secret, token] {
      return accounts_.LoginGamesService(name, nickname, token, ctx_.NowSeconds());
    };
  }
  p.signingIn = true;
  ctx_.StoreWork(call, [this, session, check = std::move(check), name] {
    auto out = check();
    bool claimed = false;
    std::optional<AwayHand> away;
    std::string awayError;
    if (out.account) {
      const std::int64_t seconds = ctx_.NowSeconds();
      // The last argument is the heartbeat cutoff: at second 1000 with a limit of 90 it is 910.
      auto claim = ctx_.store().ClaimSession(out.account->id, ctx_.config().serverId, seconds,
                                             seconds - ctx_.config().heartbeatLimitSeconds);
      // A store error counts as not claimed, so FinishLogin answers it as already logged in.
      claimed = claim.ok() && *claim;
      if (claimed) {
        // Taken only once the row is claimed, so a login that loses the claim leaves the result in
        // the store.
        auto taken = ctx_.store().TakeAwayHand(out.account->id);
        if (taken) {
          away = *taken;
        } else {
          awayError = taken.error().message();
        }
      }
    }
    return [this, session, out = std::move(out), claimed, away, awayError, name](Player& player) {
      // awayError is set only on the path where out.account exists, which makes the dereference
      // valid.
      if (!awayError.empty()) ctx_.StoreFailed(out.account->id, "away hand read", awayError);
      player.signingIn = false;
      if (!out.warning.empty()) ctx_.Log("error: " + out.warning);
      if (!out.account) {
        ctx_.Refuse(session, SC::Op::kLogin, 0, ServerMetrics::RefusalOfLogin(out.reason), out.why);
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

// Decides between maintenance, replacing a live session, already logged in and success. The Player
// is filled in only after the last refusal, so a refused session stays at signing in with no
// account.
void SignInFamily::FinishLogin(SessionId session, Player& p, const Account& account, bool claimed,
                               const std::optional<AwayHand>& away) {
  // Asked again here, because another login to the same account may have finished while this one
  // was in the store.
  const bool liveHere = ctx_.sessions().Online(account.id);
  // Taken with the session row; a login refused now leaves it for the next one.
  auto keepAway = [this, &away, id = account.id] {
    if (away) KeepAwayHand(id, *away);
  };
  if (console_.maintenance && !account.isOperator) {
    // Does nothing if the account is live here or holds a seat, since the row is then still
    // needed.
    if (claimed) Release(account.id);
    keepAway();
    RefuseLogin(session, LoginReason::kMaintenance, console_.MaintenanceMinutes(ctx_.NowMs()));
    return;
  }
  // All three must hold. A games-service account that came online meanwhile, or a device login
  // without the row, falls to the branch below. There a claimed row isn't released, because the
  // live session relies on it.
  const bool replaces = liveHere && account.kind == AccountKind::kDevice && claimed;
  if (replaces) {
    ReplaceSession(ctx_.sessions().SessionOf(account.id), account.id);
  } else if (liveHere || !claimed) {
    keepAway();
    return AlreadyLoggedIn(session, account.id);
  }
  // Comes after ReplaceSession, which removes the account's old session, and before ClaimAgain,
  // whose completion compares SessionOf with this session.
  ctx_.sessions().LoggedIn(session, account.id, account.name);
  // The login claimed the row on the session's line, while a release queued earlier waits on the
  // account's line and may run after that claim. Claiming again on the account's line puts the new
  // claim behind the release.
  if (releasing_.count(account.id) != 0) ClaimAgain(session, account.id);
  ctx_.metrics().LoggedIn(replaces);
  p.isOperator = account.isOperator;
  p.nickname = account.nickname;
  p.wallet = account.wallet;
  p.place = SessionRegistry::Place::kLobby;
  ctx_.Log("session " + std::to_string(session) + ": logged in as account " +
           std::to_string(account.id) + (account.isOperator ? " (operator)" : ""));
  // A seat held in a running hand: the client goes straight to the table, whose ready brings
  // the snapshot. Older clients ignore the keys (and find the seat's hand over at the end).
  const TableEngine::Config* hand = seats_.Rejoin(account.id);
  // Overrides the lobby place set above. The stake and bigSlam come from the hand, matching what
  // the reply tells the client.
  if (hand != nullptr) {
    p.place = SessionRegistry::Place::kSeated;
    p.stake = hand->stake;
    p.bigSlam = hand->bigSlam;
    ctx_.Log("session " + std::to_string(session) + ": account " + std::to_string(account.id) +
             " rejoins its hand");
  }
  ctx_.Send(session, LoginReplyOf(account, lobby_, ctx_.NowSeconds(), console_.interstitialMode,
                                  hand, away));
}

void SignInFamily::ClaimAgain(SessionId session, AccountId id) {
  ctx_.AccountWork(id, [this, id, session] {
    const std::int64_t now = ctx_.NowSeconds();
    auto claim = ctx_.metrics().TimeStore(StorePurpose::kSession, [&] {
      return ctx_.store().ClaimSession(id, ctx_.config().serverId, now,
                                       now - ctx_.config().heartbeatLimitSeconds);
    });
    const bool held = claim.ok() && *claim;
    return [this, id, session, held] {
      // If the account has left or moved to a newer session meanwhile, this result no longer
      // concerns it. Otherwise a session without its row is dropped, whether the claim was denied
      // or the store failed.
      if (held || ctx_.sessions().SessionOf(id) != session) return;
      ctx_.Log("session " + std::to_string(session) + ": account " + std::to_string(id) +
               " signed in on another server meanwhile; dropped");
      ctx_.Drop(session);
    };
  });
}

}  // namespace mj::server
