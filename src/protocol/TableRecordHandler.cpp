/*
 * Routes a table event to the reader's method for its record. ReceiveEvent opens the envelope and
 * passes the code and inner record to Receive, whose switch pairs each server code with a record
 * type and an On method. Decoded does the shared work of decoding, calling and reporting the
 * result.
 */
#include "protocol/TableRecordHandler.h"

#include <optional>

#include "protocol/MJ13Message.h"

namespace mj {
namespace {

using Received = TableRecordHandler::Received;

// R is named by the caller and Call is deduced from the lambda. The record passed to the call is a
// local of this function, so a reader must copy whatever it keeps after its method returns.
template <class R, class Call>
Received Decoded(const ParameterTable& record, Call call) {
  const std::optional<R> decoded = R::ToData(record);
  if (!decoded) return Received::kBadRecord;
  call(*decoded);
  return Received::kApplied;
}

}  // namespace

Received TableRecordHandler::ReceiveEvent(const ParameterTable& event) {
  const std::optional<MJ13Message::Received> opened = MJ13Message::Open(event);
  if (!opened) return Received::kNoEnvelope;
  return Receive(opened->code, *opened->record);
}

// The one switch on the server's table codes.
Received TableRecordHandler::Receive(std::uint8_t code, const ParameterTable& record) {
  using SC = ServerMJ13Code;
  // A new server code needs a case here as well as a virtual method; without the case its record
  // is reported as unknown.
  switch (static_cast<SC>(code)) {
    case SC::START:
      return Decoded<StartMJ13Data>(record, [&](const auto& d) { OnStart(d, record); });
    case SC::CHANGE:
      return Decoded<ChangeMJ13Data>(record, [&](const auto& d) { OnChange(d); });
    case SC::CHECK:
      return Decoded<CheckMJ13Data>(record, [&](const auto& d) { OnCheck(d); });
    case SC::MAGIC:
      return Decoded<MagicMJ13Data>(record, [&](const auto& d) { OnMagic(d); });
    case SC::OPPORTUNITY:
      return Decoded<OpportunityMJ13Data>(record, [&](const auto& d) { OnOpportunity(d); });
    case SC::END:
      return Decoded<EndMJ13Data>(record, [&](const auto& d) { OnEnd(d, record); });
    case SC::LIZH:
      return Decoded<LizhMJ13Data>(record, [&](const auto& d) { OnLizh(d); });
    case SC::DONDEN:
      return Decoded<DondenMJ13Data>(record, [&](const auto& d) { OnDonden(d); });
    case SC::SELECT:
      return Decoded<SelectMJ13Data>(record, [&](const auto& d) { OnSelect(d); });
    case SC::TIPS:
      return Decoded<TipsMJ13Data>(record, [&](const auto& d) { OnTips(d); });
    case SC::SNAPSHOT:
      return Decoded<SnapshotMJ13Data>(record, [&](const auto& d) { OnSnapshot(d); });
  }
  // Reached by a code byte that matches no case, since the cast to the enum does not check the
  // value.
  return Received::kUnknownCode;
}

}  // namespace mj
