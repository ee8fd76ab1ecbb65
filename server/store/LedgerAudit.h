#pragma once

#include <string>
#include <vector>

#include "server/store/StoreTypes.h"

namespace mj::server {

// The ledger's rules, checked the same way whatever store holds the rows: every wallet is its
// opening grant plus its audit rows; every settled hand's rows net to what was paid (the loser
// paid the amount, or all it held, and the winner received exactly that); no hand is settled on
// one side only; no audit row names a hand that was never settled.
class LedgerAudit {
 public:
  // The reads, in SQL that SQLite and PostgreSQL both run, each row as LedgerRows' fields in
  // order.
  static const char* const kWalletsSql;
  static const char* const kHandsSql;
  static const char* const kHandRowsSql;

  // One line per fault; empty when the ledger is clean.
  static std::vector<std::string> Faults(const LedgerRows& ledger);
};

}  // namespace mj::server
