/*
 * Holds the shared failure paths of the families: refusals are counted and can end in a drop, and
 * store failures become log lines. Failures met on the pool wait in failures_ under failuresMutex_
 * until LogPoolFailures writes them out.
 */
#include "ServerContext.h"

#include <utility>

namespace mj::server {

void ServerContext::Refuse(SessionId session, std::uint8_t code, std::uint8_t sub, Refusal reason,
                           const std::string& why) {
  metrics_.Refused(reason);
  const std::size_t count = refusals_.Refused(session, code, sub, why, NowMs());
  // Equality rather than >= makes the log line and the drop happen once: with a limit of 20, the
  // 20th refusal drops the session and a 21st already on its way doesn't drop it again.
  if (count == config_.maxRefusalsPerSession) {
    Log("session " + std::to_string(session) + ": dropped after " + std::to_string(count) +
        " refused operations");
    Drop(session);
  }
}

void ServerContext::RefuseNoStoreAnswer(SessionId session, std::uint8_t code, std::uint8_t sub) {
  Refuse(session, code, sub, Refusal::kStoreFailed, "the store did not answer");
}

void ServerContext::StoreFailed(AccountId account, const std::string& what,
                                const std::string& why) const {
  Log("error: store write failed: account " + std::to_string(account) + ", " + what + ": " + why);
}

std::optional<Wallet> ServerContext::ChangeWalletOrReport(AccountId id,
                                                          const WalletChange& change) {
  auto after = store_.ChangeWallet(id, change);
  if (after) return *after;
  std::string what = "wallet change '" + change.reason + "'";
  for (const auto& [name, amount] : {std::pair<const char*, std::int64_t>{"silver", change.silver},
                                     {"gold", change.gold},
                                     {"red gems", change.redGems}}) {
    // Only the currencies that change are named, so silver -50 with no gold or gems reads " silver
    // -50".
    if (amount == 0) continue;
    what += ' ';
    what += name;
    what += ' ';
    what += std::to_string(amount);
  }
  std::lock_guard lock(failuresMutex_);
  failures_.push_back("error: store write failed: account " + std::to_string(id) + ", " + what +
                      ": " + after.error().message());
  return std::nullopt;
}

void ServerContext::LogPoolFailures() {
  std::vector<std::string> lines;
  {
    // The swap keeps the lock short: the log sink runs after it is released and can't hold up a
    // pool thread that is reporting a failure.
    std::lock_guard lock(failuresMutex_);
    lines.swap(failures_);
  }
  for (const auto& line : lines) Log(line);
}

}  // namespace mj::server
