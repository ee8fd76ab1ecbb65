#include "server/store/Store.h"

#include "server/store/LedgerAudit.h"

namespace mj::server {

Result<std::vector<std::string>> Store::AuditLedger() {
  auto ledger = ReadLedger();
  if (!ledger) return ledger.error();
  return LedgerAudit::Faults(*ledger);
}

std::optional<Wallet> Store::Applied(const Wallet& before, const WalletChange& change) {
  Wallet after = before;
  auto apply = [&change](std::int64_t have, std::int64_t delta, std::int64_t& out) {
    const std::int64_t next = have + delta;
    if (next >= 0) {
      out = next;
      return true;
    }
    out = 0;
    return change.floorAtZero;
  };
  if (!apply(before.silver, change.silver, after.silver) ||
      !apply(before.gold, change.gold, after.gold) ||
      !apply(before.redGems, change.redGems, after.redGems)) {
    return std::nullopt;
  }
  if (change.videoReadyAt) after.videoReadyAt = *change.videoReadyAt;
  return after;
}

}  // namespace mj::server
