/*
 * Cross-checks the coins a store holds against its own history and returns each disagreement as a
 * line of text. The three queries gather wallets with their summed audit rows, the hands, and the
 * audit rows that name a hand; a store runs them and fills a LedgerRows. Faults then works on that
 * copy alone, so it needs no database. It compares wallets first, then each hand with its rows,
 * and last looks for rows whose hand is absent. The rows must come from a single view of the data,
 * or a hand settled between two reads would show up as a fault.
 */
#include "server/store/LedgerAudit.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace mj::server {

// The LEFT JOIN keeps a wallet that has no audit rows: its sums coalesce to 0 and its count of
// 'created' rows is 0, which Faults reports. The casts matter in PostgreSQL, where SUM over BIGINT
// yields NUMERIC.
const char* const LedgerAudit::kWalletsSql =
    "SELECT w.account_id, w.silver, w.gold, w.red_gems, "
    "CAST(COALESCE(SUM(a.silver), 0) AS BIGINT), CAST(COALESCE(SUM(a.gold), 0) AS BIGINT), "
    "CAST(COALESCE(SUM(a.red_gems), 0) AS BIGINT), "
    "CAST(COALESCE(SUM(CASE WHEN a.what = 'created' THEN 1 ELSE 0 END), 0) AS BIGINT) "
    "FROM wallets w LEFT JOIN audit a ON a.account_id = w.account_id "
    "GROUP BY w.account_id ORDER BY w.account_id";

const char* const LedgerAudit::kHandsSql =
    "SELECT id, seat0, seat1, winner, gold, amount, paid FROM hands ORDER BY id";

// What each row's account held just before it is the running sum of its earlier rows.
const char* const LedgerAudit::kHandRowsSql =
    "SELECT id, hand_id, account_id, silver, gold, red_gems, before_silver, before_gold FROM ("
    "SELECT id, hand_id, account_id, silver, gold, red_gems, "
    "CAST(COALESCE(SUM(silver) OVER w, 0) AS BIGINT) AS before_silver, "
    "CAST(COALESCE(SUM(gold) OVER w, 0) AS BIGINT) AS before_gold FROM audit "
    "WINDOW w AS (PARTITION BY account_id ORDER BY id "
    "ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)) AS r "
    "WHERE hand_id IS NOT NULL ORDER BY id";

std::vector<std::string> LedgerAudit::Faults(const LedgerRows& ledger) {
  std::vector<std::string> faults;
  static constexpr const char* kCoins[3] = {"silver", "gold", "red gems"};
  for (const auto& w : ledger.wallets) {
    const std::string account = "account " + std::to_string(w.account);
    if (w.openingGrants != 1) faults.push_back(account + ": no single opening grant");
    for (std::size_t c = 0; c < 3; ++c) {
      if (w.held[c] != w.summed[c]) {
        faults.push_back(account + ": " + kCoins[c] + " " + std::to_string(w.held[c]) +
                         ", its audit rows sum to " + std::to_string(w.summed[c]));
      }
    }
  }

  // Groups pointers into ledger.rows, so the ledger must not change while they are in use.
  std::map<std::int64_t, std::vector<const LedgerRows::HandAuditRow*>> byHand;
  for (const auto& row : ledger.rows) byHand[row.hand].push_back(&row);
  std::set<std::int64_t> settled;
  for (const auto& hand : ledger.hands) {
    settled.insert(hand.id);
    const std::string name = "hand " + std::to_string(hand.id);
    const std::size_t coin = hand.gold ? 1 : 0;
    std::array<int, 2> count{};
    std::array<std::int64_t, 2> moved{};
    std::array<const LedgerRows::HandAuditRow*, 2> last{};
    for (const auto* row : byHand[hand.id]) {
      int seat = -1;
      for (int s = 0; s < 2; ++s) {
        // The first matching seat wins, so an account sitting in both seats has its rows counted
        // for seat 0.
        if (hand.seats[static_cast<std::size_t>(s)] == row->account && seat < 0) seat = s;
      }
      // Only the hand's own coin may move. For a silver hand coin is 0, so gold (index 1) and red
      // gems (index 2) must both be 0.
      if (seat < 0 || row->moved[1 - coin] != 0 || row->moved[2] != 0) {
        faults.push_back(name + ": a row of account " + std::to_string(row->account) +
                         " that the hand does not explain");
        continue;
      }
      const auto k = static_cast<std::size_t>(seat);
      ++count[k];
      moved[k] += row->moved[coin];
      last[k] = row;
    }
    if (hand.winner < 0) {
      if (count[0] + count[1] != 0) faults.push_back(name + ": rows for a hand that paid nothing");
      continue;
    }
    // The winner indexes two-element arrays from here on, so a value that is not negative has to
    // be 0 or 1.
    const auto w = static_cast<std::size_t>(hand.winner);
    if (hand.paid < 0 || hand.paid > hand.amount) {
      faults.push_back(name + ": paid " + std::to_string(hand.paid) + " of " +
                       std::to_string(hand.amount));
    }
    for (std::size_t s = 0; s < 2; ++s) {
      // Account 0 is the house's seat, which has no wallet and so no audit rows to check.
      if (hand.seats[s] == 0) continue;
      if (count[s] != 1) {
        faults.push_back(name + ": settled on one side only (account " +
                         std::to_string(hand.seats[s]) + " has " + std::to_string(count[s]) +
                         " rows)");
        continue;
      }
      // With an amount of 100 and a loser who held 60, paid is 60: the winner's row must say 60
      // and the loser's -60.
      const std::int64_t expected = s == w ? hand.paid : -hand.paid;
      if (moved[s] != expected) {
        faults.push_back(name + ": account " + std::to_string(hand.seats[s]) + " moved " +
                         std::to_string(moved[s]) + ", the hand says " + std::to_string(expected));
      }
    }
    // A bot pays in full; a person pays in full or all it held just before.
    const AccountId loser = hand.seats[1 - w];
    if (loser == 0 && hand.paid != hand.amount) {
      faults.push_back(name + ": the house paid " + std::to_string(hand.paid) + " of " +
                       std::to_string(hand.amount));
    } else if (loser != 0 && count[1 - w] == 1 && hand.paid != hand.amount) {
      // A count of exactly 1 guarantees that last is set. In the example above, 60 paid out of 60
      // held passes, while 60 paid out of 80 held is a fault.
      const std::int64_t held = last[1 - w]->heldBefore[coin];
      if (held != hand.paid) {
        faults.push_back(name + ": the loser held " + std::to_string(held) + " and paid " +
                         std::to_string(hand.paid) + " of " + std::to_string(hand.amount));
      }
    }
  }
  for (const auto& row : ledger.rows) {
    if (settled.count(row.hand) == 0) {
      faults.push_back("audit row " + std::to_string(row.id) + ": names hand " +
                       std::to_string(row.hand) + ", which was never settled");
    }
  }
  return faults;
}

}  // namespace mj::server
