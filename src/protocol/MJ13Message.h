#pragma once

#include <cstdint>
#include <optional>

#include "wire/ParameterTable.h"

namespace mj {

// Table message codes, server to client (event 5, key 0). Any other code is ignored.
enum class ServerMJ13Code : std::uint8_t {
  START = 2,        // StartMJ13Data
  CHANGE = 3,       // ChangeMJ13Data
  CHECK = 4,        // CheckMJ13Data
  MAGIC = 5,        // MagicMJ13Data
  OPPORTUNITY = 6,  // OpportunityMJ13Data
  END = 7,          // EndMJ13Data
  LIZH = 8,         // LizhMJ13Data
  DONDEN = 9,       // DondenMJ13Data
  SELECT = 10,      // SelectMJ13Data, the opponent's meld
  TIPS = 13,        // TipsMJ13Data
  SNAPSHOT = 14,    // SnapshotMJ13Data, the hand as the receiver may see it (a rejoin)
};

// Table message codes, client to server (operation 5, key 0).
enum class ClientMJ13Code : std::uint8_t {
  READY = 2,        // no record
  CHANGE = 3,       // ChangeMJ13Data
  MAGIC = 5,        // MagicMJ13Data
  OPPORTUNITY = 6,  // OpportunityMJ13Data
  DONDEN = 9,       // SelectMJ13Data, Action 6
  OWN_TURN = 11,    // SelectMJ13Data, Action 3, 4, 5 or 7
  ANSWER = 12,      // SelectMJ13Data, Action 1, 2 or 8
};

// The envelope of every table message: key 0 the message code as a byte, key 1 the record as
// a nested table.
class MJ13Message {
 public:
  static constexpr std::uint8_t kOperationCode = 5;
  static constexpr std::uint8_t kEventCode = 5;

  // The parameters of operation 5 carrying a record (its ToDictionary()).
  static ParameterTable Build(ClientMJ13Code code, ParameterTable record);
  template <class R>
  static ParameterTable Build(ClientMJ13Code code, const R& record) {
    return Build(code, record.ToDictionary());
  }
  // The ready message: key 0 only.
  static ParameterTable BuildReady();

  // An event 5 taken apart. The record points into the event table and lives as long as it.
  struct Received {
    std::uint8_t code = 0;
    const ParameterTable* record = nullptr;
  };
  // Empty when key 0 is not a byte or key 1 not a nested table. The code is not checked
  // against the known ones: unknown codes are for the caller to ignore.
  static std::optional<Received> Open(const ParameterTable& event);
  static std::optional<Received> Open(ParameterTable&&) = delete;  // would dangle
};

}  // namespace mj
