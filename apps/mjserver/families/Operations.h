#pragma once

#include <cstdint>

#include "Call.h"
#include "ServerContext.h"
#include "SessionRegistry.h"
#include "server/session/OperationTable.h"

namespace mj::server {

// The dispatch: each operation a session sends goes through the one operation table, whose rows
// the families register; a refusal is counted and logged here (and answered by the code's
// responder where the client waits for an answer), an accepted operation goes to its row's
// handler. Each operation is timed from its arrival to its answer.
class Operations {
 public:
  using Table = OperationTable<Call>;
  using Row = Table::Row;
  using Places = Table::Places;
  using Place = SessionRegistry::Place;
  static constexpr int kAnySub = Table::kAnySub;
  static constexpr Places kSignIn = Table::Place(static_cast<int>(Place::kSignIn));
  static constexpr Places kLobby = Table::Place(static_cast<int>(Place::kLobby));
  static constexpr Places kBetTable = Table::Place(static_cast<int>(Place::kBetTable));
  static constexpr Places kQueued = Table::Place(static_cast<int>(Place::kQueued));
  static constexpr Places kSeated = Table::Place(static_cast<int>(Place::kSeated));
  static constexpr Places kSignedIn = kLobby | kBetTable | kQueued | kSeated;

  explicit Operations(ServerContext& ctx) : ctx_(ctx) {}

  void Add(Row row) { table_.Add(std::move(row)); }
  void Respond(std::uint8_t code, Table::Responder responder) {
    table_.Respond(code, std::move(responder));
  }
  void Dispatch(SessionId session, std::uint8_t code, const ParameterTable& params, bool sealed);

  const Table& table() const { return table_; }
  static const char* PlaceName(int place);

 private:
  ServerContext& ctx_;
  Table table_;
};

}  // namespace mj::server
