#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mj::server {

using AccountId = std::int64_t;

enum class AccountKind : std::int32_t { kDevice = 0, kGamesService = 1 };

struct Wallet {
  std::int64_t silver = 0;
  std::int64_t gold = 0;
  std::int64_t redGems = 0;
  // Unix seconds from which the next video reward may be claimed.
  std::int64_t videoReadyAt = 0;

  bool operator==(const Wallet&) const = default;
};

struct Account {
  AccountId id = 0;
  std::string name;  // the device GUID or the games-service identifier
  std::string nickname;
  AccountKind kind = AccountKind::kDevice;
  std::string passwordHash;  // DevicePasswords' keyed form (or an older argon2id string); empty
                             // for games-service accounts
  bool isOperator = false;
  Wallet wallet;
};

// One change of a wallet, applied as one transaction together with its audit row.
struct WalletChange {
  std::int64_t silver = 0;
  std::int64_t gold = 0;
  std::int64_t redGems = 0;
  std::optional<std::int64_t> videoReadyAt;
  // A loss is taken down to zero at most; otherwise a change that would go below zero fails.
  bool floorAtZero = false;
  std::string reason;  // for the audit log: "video", "lottery", "hand", ...
};

// The end of one hand, settled by account whatever became of the sessions.
struct HandResult {
  std::array<AccountId, 2> seats{};  // 0: a bot holds the seat (the house pays and is paid)
  int winner = -1;                   // -1: drawn or void, nothing moves
  std::int64_t amount = 0;           // what the rules give the winner
  bool gold = false;                 // a big-slam table pays in gold
  std::string note;                  // "drawn", "void: ..."
};

struct HandSettled {
  std::int64_t hand = 0;                         // the hand's row
  std::int64_t paid = 0;                         // what the loser paid and the winner received
  std::array<std::optional<Wallet>, 2> wallets;  // of the seats held by accounts
};

// What a hand that ended while its account had no session did for that account, kept until the
// account's next login says so.
struct AwayHand {
  std::uint8_t result = 0;  // the login reply's away result (docs/messages.md)
  std::int64_t coins = 0;   // moved for this account, signed
  bool gold = false;

  bool operator==(const AwayHand&) const = default;
};

// A game server sharing the store, as the web host hands it out.
struct ServerRow {
  std::string serverId;
  std::string address;    // "ip:port", as ver.json's ip_port names it
  std::int64_t load = 0;  // its sessions
  std::int64_t heartbeat = 0;

  bool operator==(const ServerRow&) const = default;
};

// A player waiting for a seat, as the shared queue holds it: at most one row per account across
// all servers, taken only by the server it waits on.
struct SeatWait {
  AccountId account = 0;
  std::string serverId;
  std::int32_t stake = 0;
  bool bigSlam = false;
  std::int64_t since = 0;  // when it queued, in the server's clock: the longest wait is taken first

  bool operator==(const SeatWait&) const = default;
};

// What the ledger audit reads (LedgerAudit), the same from every store.
struct LedgerRows {
  struct WalletRow {
    AccountId account = 0;
    std::array<std::int64_t, 3> held{};    // silver, gold, red gems
    std::array<std::int64_t, 3> summed{};  // the sums of its audit rows
    std::int64_t openingGrants = 0;        // its "created" rows
  };
  struct HandRow {
    std::int64_t id = 0;
    std::array<AccountId, 2> seats{};
    std::int64_t winner = -1;
    bool gold = false;
    std::int64_t amount = 0;
    std::int64_t paid = 0;
  };
  // An audit row that names a hand, with what its account held in that coin just before it.
  struct HandAuditRow {
    std::int64_t id = 0;
    std::int64_t hand = 0;
    AccountId account = 0;
    std::array<std::int64_t, 3> moved{};
    std::array<std::int64_t, 2> heldBefore{};  // silver, gold
  };
  std::vector<WalletRow> wallets;
  std::vector<HandRow> hands;      // by id
  std::vector<HandAuditRow> rows;  // by id
};

struct RankingRow {
  AccountId account = 0;
  std::string nickname;
  std::int64_t coinsWon = 0;
  bool claimed = false;
};

}  // namespace mj::server
