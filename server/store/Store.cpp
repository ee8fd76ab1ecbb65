/*
 * Holds the wallet arithmetic and the settlement order that every store shares, and the entry to
 * the ledger audit. PaySeats turns a hand into signed wallet changes and hands them to the store's
 * callback, loser first, because the winner's sum depends on what the loser could pay. Applied
 * computes one change without storing it.
 */
#include "server/store/Store.h"

#include <algorithm>

#include "rules/Payout.h"
#include "server/store/LedgerAudit.h"

namespace mj::server {

Result<std::vector<std::string>> Store::AuditLedger() {
  auto ledger = ReadLedger();
  if (!ledger) return ledger.error();
  return LedgerAudit::Faults(*ledger);
}

Result<void> Store::PaySeats(const HandResult& hand, HandSettled& settled,
                             const ApplyChange& apply) {
  // The winner must be 0 or 1 here; the -1 of a drawn hand would become a huge index.
  const auto w = static_cast<std::size_t>(hand.winner);
  const AccountId winner = hand.seats[w];
  const AccountId loser = hand.seats[1 - w];
  auto moved = [&hand](std::int64_t coins) {
    WalletChange c;
    (hand.gold ? c.gold : c.silver) = coins;
    c.floorAtZero = true;
    c.reason = "hand";
    return c;
  };
  settled.paid = hand.amount;
  if (loser != 0) {
    auto paid = apply(loser, moved(-hand.amount));
    if (!paid) return paid.error();
    // A loser holding 300 who owes 500 has moved -300, so paid becomes 300 and the winner is
    // credited 300.
    settled.paid = -(hand.gold ? paid->moved.gold : paid->moved.silver);
    settled.wallets[1 - w] = paid->after;
  }
  if (winner != 0) {
    auto won = apply(winner, moved(settled.paid));
    if (!won) return won.error();
    settled.wallets[w] = won->after;
  }
  return {};
}

std::optional<Wallet> Store::Applied(const Wallet& before, const WalletChange& change) {
  Wallet after = before;
  auto apply = [&change](std::int64_t have, std::int64_t delta, std::int64_t& out) {
    if (delta < 0 && change.floorAtZero) {
      // A loss down to zero at most: what the payout rule has the loser pay.
      out = have - Payout::Paid(-delta, have);
      return true;
    }
    const std::int64_t next = have + delta;
    // On failure this clamped value is dropped, since the caller returns none.
    out = std::max<std::int64_t>(next, 0);
    return next >= 0;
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
