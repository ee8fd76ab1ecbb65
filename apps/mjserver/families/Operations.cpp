/*
 * Turns one incoming operation into a Call, looks up its row by code, sub-code, place, signing-in
 * state and sealing, and then either runs the row's handler or counts, logs and possibly answers
 * the refusal. An operation from a session no longer in the registry is dropped without a trace.
 */
#include "Operations.h"

#include "protocol/ServerCode.h"

namespace mj::server {

const char* Operations::PlaceName(int place) {
  // Indexed by the numeric value of SessionRegistry::Place, so the order here must follow that
  // enum.
  static constexpr const char* kNames[] = {"signing in", "in the lobby", "at the bet table",
                                           "waiting for a seat", "seated"};
  return kNames[place];
}

void Operations::Dispatch(SessionId session, std::uint8_t code, const ParameterTable& params,
                          bool sealed) {
  SessionRegistry::Player* p = ctx_.sessions().Find(session);
  if (p == nullptr) return;
  Call call{session, *p, params, code, 0, StorePurpose::kOther, ServerMetrics::Arrived(code)};
  const Table::Arrival arrival{code, params.GetByte(ServerCode::kSubCodeKey),
                               static_cast<int>(p->place), p->signingIn, sealed};
  call.sub = arrival.sub.value_or(0);
  const Table::Found found = table_.Find(arrival);
  if (found.refused == OperationRefusal::kNone) {
    call.purpose = found.row->purpose;
    found.row->handler(call);
  } else {
    using R = ServerMetrics::Refusal;
    R reason = R::kBadRequest;
    switch (found.refused) {
      case OperationRefusal::kUnknown:
        reason = R::kUnknownOperation;
        break;
      case OperationRefusal::kWrongPlace:
        reason = R::kWrongPlace;
        break;
      case OperationRefusal::kBusy:
        reason = R::kBusy;
        break;
      case OperationRefusal::kNotSealed:
        reason = R::kNotSealed;
        break;
      case OperationRefusal::kNone:
      case OperationRefusal::kNoSubCode:
        // A missing sub-code keeps kBadRequest, the value set before the switch.
        break;
    }
    ctx_.Refuse(session, code, call.sub, reason, table_.Why(arrival, found, &PlaceName));
    if (const auto* respond = table_.ResponderOf(code)) (*respond)(session, found.refused);
  }
  // A handler that went through ServerContext::StoreWork has moved the timing out, so this is
  // skipped and the operation isn't observed twice.
  if (call.timing) ctx_.metrics().Answered(*call.timing);
}

}  // namespace mj::server
