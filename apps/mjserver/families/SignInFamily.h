#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "BetTableAccess.h"
#include "Operations.h"
#include "SeatHolder.h"
#include "ServerContext.h"
#include "SessionRows.h"
#include "server/accounts/AccountService.h"
#include "server/accounts/DevicePasswords.h"
#include "server/accounts/FailureLimiter.h"
#include "server/accounts/GamesServiceVerifier.h"
#include "server/lobby/LobbyRules.h"
#include "server/operator/ConsoleCommand.h"

namespace mj::server {

// Registration (1) and login (2): the accounts, the login limits and their sweep, the sign-in
// deadline, the sessions an address may hold signing in, and the session rows (claimed at
// login, released when the account is gone and holds no seat, claimed again behind a release
// still queued, passed on when a device login replaces its own half-alive session).
class SignInFamily : public SessionRows {
 public:
  // verifier: null when games-service logins are off.
  SignInFamily(ServerContext& ctx, const DevicePasswords::Key& passwordKey,
               std::unique_ptr<GamesServiceVerifier> verifier, const ConsoleState& console,
               SeatHolder& seats, BetTableAccess& betTable);

  void Register(Operations& operations);
  // A new link, one of signingInFromAddress sessions of its address not logged in yet.
  void Connected(SessionId session, std::size_t signingInFromAddress);
  // The link is gone: off the queue, out of the registry; the account's seat and row wait.
  void Disconnected(SessionId session);
  // The sign-in deadlines and the limits' sweep.
  void Tick(std::int64_t nowMs);

  // SessionRows
  void Release(AccountId account) override;
  void KeepAwayHand(AccountId account, const AwayHand& away) override;

 private:
  using Player = SessionRegistry::Player;

  void OnRegister(Call& call);
  void OnLogin(Call& call);
  // 1/* and 2/* with no sub-code of their own.
  void RefuseRegistration(SessionId session, std::uint8_t sub, ServerMetrics::Refusal reason,
                          const std::string& why);
  void RefuseLoginWith(const Call& call, std::uint8_t reason, const std::string& why);
  void AnswerRefusal(SessionId session, std::uint8_t code, OperationRefusal refused);
  // A login refused with its reason (counted); SendLoginRefusal answers without counting it.
  void RefuseLogin(SessionId session, std::uint8_t reason, std::int32_t minutes = 0);
  void SendLoginRefusal(SessionId session, std::uint8_t reason, std::int32_t minutes);
  void AlreadyLoggedIn(SessionId session, AccountId account);
  void FinishLogin(SessionId session, Player& p, const Account& account, bool claimed,
                   const std::optional<AwayHand>& away);
  // A release of the row queued for an earlier session may run after this login's claim:
  // claims again behind it, and drops the session if another server took the account meanwhile.
  void ClaimAgain(SessionId session, AccountId id);
  // Off the queue, out of the registry: the account it held online, if any.
  AccountId Forget(SessionId session);
  // The account's older session, closed for its new one: its seat waits for the new session,
  // its link is dropped, its session row kept for the new one.
  void ReplaceSession(SessionId old, AccountId id);

  ServerContext& ctx_;
  const ConsoleState& console_;
  SeatHolder& seats_;
  BetTableAccess& betTable_;
  std::unique_ptr<GamesServiceVerifier> verifier_;
  AccountService accounts_;
  LobbyRules lobby_;                // the login reply's video keys
  FailureLimiter addressAttempts_;  // every login attempt, counted when it starts
  FailureLimiter accountAttempts_;
  FailureLimiter registrations_;
  std::int64_t lastSweepMs_;
  // Sessions not logged in yet, by the time their sign-in deadline ends.
  std::deque<std::pair<std::int64_t, SessionId>> signInDue_;
  // Accounts with a release of their session row queued, and how many.
  std::unordered_map<AccountId, int> releasing_;
};

}  // namespace mj::server
