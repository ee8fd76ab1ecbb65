#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/SessionId.h"
#include "server/store/StoreTypes.h"

namespace mj::server {

// The sessions of this server: each one's address, place and, once logged in, account; the
// accounts online here by id and by name; and how many sessions of each address have not
// logged in yet. What belongs to an account (its seat, wallet, store work) is kept elsewhere,
// by the account, and outlives the session.
class SessionRegistry {
 public:
  // Where a session is; the operation table allows each operation in some of them.
  enum class Place { kSignIn, kLobby, kBetTable, kQueued, kSeated };
  struct Player {
    std::string address;
    Place place = Place::kSignIn;
    bool signingIn = false;  // a registration or login is being worked on
    AccountId account = 0;
    std::string name;  // the account's, once logged in
    bool isOperator = false;
    std::string nickname;
    Wallet wallet;  // the last the store reported
    bool bigSlam = false;
    std::int32_t stake = 0;
  };

  // A new session, signing in; the number of its address's sessions signing in, itself
  // included.
  std::size_t Add(SessionId session, const std::string& address);
  // The session is gone; the account it held online, if any (0: none).
  AccountId Remove(SessionId session);
  Player* Find(SessionId session);
  // The session has logged in as the account.
  void LoggedIn(SessionId session, AccountId account, const std::string& name);

  SessionId SessionOf(AccountId account) const;
  std::optional<AccountId> AccountNamed(const std::string& name) const;
  bool Online(AccountId account) const { return online_.count(account) != 0; }
  std::size_t OnlineCount() const { return online_.size(); }
  void ForEach(const std::function<void(SessionId, Player&)>& visit);

 private:
  struct Entry {
    Player player;
    bool waitingSignIn = true;  // counted in signingInFrom_
  };
  void NoLongerSigningIn(Entry& e);

  std::unordered_map<SessionId, Entry> sessions_;
  std::unordered_map<AccountId, SessionId> online_;
  std::unordered_map<std::string, AccountId> onlineNames_;
  std::unordered_map<std::string, std::size_t> signingInFrom_;
};

}  // namespace mj::server
