/*
 * Turns an operator's parameter table into a checked ConsoleCommand and derives what the console
 * state reports. Parse reads the sub-code first, since it decides which record key 1 must hold,
 * and then checks the value's limits. A failure comes back as an error with its reason, so a
 * command that is returned has passed the checks for its sub-code.
 */
#include "server/operator/ConsoleCommand.h"

#include <utility>

#include "protocol/ConsoleBroadcast.h"
#include "protocol/ConsoleGiftEvent.h"
#include "protocol/ConsoleGiftInterval.h"
#include "protocol/ConsoleInterstitialMode.h"
#include "protocol/ConsoleMaintenance.h"
#include "protocol/ServerCode.h"

namespace mj::server {

namespace {

// The value of a console record whose one field is key 1, or the reason it is refused.
template <class R>
Result<R> Read(const ParameterTable& params, const char* why) {
  // The record's own failure is replaced by the caller's text, which names the type expected.
  auto record = R::ToData(params);
  if (!record) return Error(why);
  return *record;
}

}  // namespace

Result<ConsoleCommand> ConsoleCommand::Parse(const ParameterTable& params) {
  using Op = ServerCode::ConsoleOp;
  const auto sub = params.GetByte(ServerCode::kSubCodeKey);
  if (!sub) return Error("key 0 is not a byte sub-code");
  ConsoleCommand c;
  c.subCode = *sub;
  constexpr const char* kNotInt = "key 1 is not a 32-bit integer";
  switch (*sub) {
    case Op::kBroadcast: {
      auto broadcast = Read<ConsoleBroadcast>(params, "key 1 is not a string");
      if (!broadcast) return broadcast.error();
      // The limit counts bytes, not characters, so text in multi-byte UTF-8 reaches it sooner.
      if (broadcast->text.empty() || broadcast->text.size() > 1024) {
        return Error("message empty or over 1024 bytes");
      }
      c.text = std::move(broadcast->text);
      return c;
    }
    // These two carry no value; whatever key 1 holds is not looked at.
    case Op::kDisconnectAll:
    case Op::kStatusReport:
      return c;
    case Op::kMaintenance: {
      auto maintenance = Read<ConsoleMaintenance>(params, kNotInt);
      if (!maintenance) return maintenance.error();
      // The limit is 10080 minutes, which itself still passes.
      if (maintenance->minutes > 7 * 24 * 60) return Error("maintenance over a week");
      c.number = maintenance->minutes;
      return c;
    }
    case Op::kGiftInterval: {
      auto interval = Read<ConsoleGiftInterval>(params, kNotInt);
      if (!interval) return interval.error();
      if (interval->minutes < 1) return Error("gift interval below 1 minute");
      c.number = interval->minutes;
      return c;
    }
    case Op::kInterstitialMode: {
      auto mode = Read<ConsoleInterstitialMode>(params, kNotInt);
      if (!mode) return mode.error();
      if (mode->mode < 0 || mode->mode > 2) return Error("interstitial mode not 0, 1 or 2");
      c.number = mode->mode;
      return c;
    }
    case Op::kGiftEvent: {
      auto gift = Read<ConsoleGiftEvent>(params, "key 1 is not a boolean");
      if (!gift) return gift.error();
      c.flag = gift->on;
      return c;
    }
    default:
      return Error("unknown sub-code");
  }
}

StatusReport ConsoleState::Report(std::int32_t online, std::string top) const {
  return {.online = online,
          .top = std::move(top),
          .giftEvent = giftEvent,
          .giftIntervalMinutes = giftIntervalMinutes,
          .interstitialMode = interstitialMode};
}

std::int32_t ConsoleState::MaintenanceMinutes(std::int64_t nowMs) const {
  // Zero stands both for no maintenance and for a deadline reached, so a caller that must tell
  // them apart needs the flag.
  if (!maintenance || nowMs >= maintenanceAtMs) return 0;
  // Adding 59999 before the division rounds up: 1 ms and 60000 ms left both give 1, and 60001 ms
  // gives 2.
  return static_cast<std::int32_t>((maintenanceAtMs - nowMs + 59999) / 60000);
}

}  // namespace mj::server
