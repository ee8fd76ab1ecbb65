/*
 * Turns an operator's parameter table into a checked command, and tells how long a maintenance
 * countdown still runs. Key 0 selects the command and key 1 holds its one argument, whose type and
 * range depend on that command. Parse stops at the first failed check with an error that names it.
 */
#include "server/operator/ConsoleCommand.h"

#include "protocol/ServerCode.h"

namespace mj::server {

Result<ConsoleCommand> ConsoleCommand::Parse(const ParameterTable& params) {
  using Op = ServerCode::ConsoleOp;
  const auto sub = params.GetByte(ServerCode::kSubCodeKey);
  if (!sub) return Error("key 0 is not a byte sub-code");
  ConsoleCommand c;
  c.subCode = *sub;
  switch (*sub) {
    case Op::kBroadcast: {
      auto text = params.GetString(1);
      if (!text) return Error("key 1 is not a string");
      // The limit counts bytes, so text with multi-byte characters reaches it with fewer
      // characters.
      if (text->empty() || text->size() > 1024) return Error("message empty or over 1024 bytes");
      c.text = std::move(*text);
      return c;
    }
    case Op::kDisconnectAll:
    case Op::kStatusReport:
      return c;
    case Op::kMaintenance:
    case Op::kGiftInterval:
    case Op::kInterstitialMode: {
      auto n = params.GetInt(1);
      if (!n) return Error("key 1 is not a 32-bit integer");
      if (*sub == Op::kGiftInterval && *n < 1) return Error("gift interval below 1 minute");
      if (*sub == Op::kInterstitialMode && (*n < 0 || *n > 2)) {
        return Error("interstitial mode not 0, 1 or 2");
      }
      if (*sub == Op::kMaintenance && *n > 7 * 24 * 60) return Error("maintenance over a week");
      c.number = *n;
      return c;
    }
    case Op::kGiftEvent: {
      auto flag = params.GetBool(1);
      if (!flag) return Error("key 1 is not a boolean");
      c.flag = *flag;
      return c;
    }
    default:
      return Error("unknown sub-code");
  }
}

std::int32_t ConsoleState::MaintenanceMinutes(std::int64_t nowMs) const {
  if (!maintenance || nowMs >= maintenanceAtMs) return 0;
  // Adding 59999 before the division rounds up: 1 ms left gives 1 minute, 60000 ms still gives 1,
  // and 60001 ms gives 2.
  return static_cast<std::int32_t>((maintenanceAtMs - nowMs + 59999) / 60000);
}

}  // namespace mj::server
