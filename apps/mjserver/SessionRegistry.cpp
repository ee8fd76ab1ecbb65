/*
 * Tracks sessions from connection to departure. Add counts a session against its address, LoggedIn
 * ends that count and indexes the account by id and name, and Remove undoes whichever of these
 * still holds. The maps must change together.
 */
#include "SessionRegistry.h"

namespace mj::server {

std::size_t SessionRegistry::Add(SessionId session, const std::string& address) {
  Entry e;
  e.player.address = address;
  sessions_[session] = std::move(e);
  return ++signingInFrom_[address];
}

// If the account has since logged in on another session, online_ points there, so the older
// session's removal leaves the indexes alone and returns 0.
AccountId SessionRegistry::Remove(SessionId session) {
  auto it = sessions_.find(session);
  if (it == sessions_.end()) return 0;
  Entry& e = it->second;
  NoLongerSigningIn(e);
  AccountId left = 0;
  if (e.player.account != 0) {
    auto online = online_.find(e.player.account);
    if (online != online_.end() && online->second == session) {
      onlineNames_.erase(e.player.name);
      online_.erase(online);
      left = e.player.account;
    }
  }
  sessions_.erase(it);
  return left;
}

SessionRegistry::Player* SessionRegistry::Find(SessionId session) {
  auto it = sessions_.find(session);
  return it == sessions_.end() ? nullptr : &it->second.player;
}

void SessionRegistry::LoggedIn(SessionId session, AccountId account, const std::string& name) {
  auto it = sessions_.find(session);
  if (it == sessions_.end()) return;
  NoLongerSigningIn(it->second);
  it->second.player.account = account;
  it->second.player.name = name;
  online_[account] = session;
  onlineNames_[name] = account;
}

SessionId SessionRegistry::SessionOf(AccountId account) const {
  const auto it = online_.find(account);
  return it == online_.end() ? 0 : it->second;
}

std::optional<AccountId> SessionRegistry::AccountNamed(const std::string& name) const {
  const auto it = onlineNames_.find(name);
  if (it == onlineNames_.end()) return std::nullopt;
  return it->second;
}

void SessionRegistry::ForEach(const std::function<void(SessionId, Player&)>& visit) {
  for (auto& [id, e] : sessions_) visit(id, e.player);
}

// Both LoggedIn and Remove come here; the flag makes each session leave the count only once.
// Erasing at zero keeps departed addresses from piling up.
void SessionRegistry::NoLongerSigningIn(Entry& e) {
  if (!e.waitingSignIn) return;
  e.waitingSignIn = false;
  auto it = signingInFrom_.find(e.player.address);
  if (it != signingInFrom_.end() && --it->second == 0) signingInFrom_.erase(it);
}

}  // namespace mj::server
