#pragma once

#include <cstdint>
#include <string>

#include "core/Result.h"
#include "protocol/StatusReport.h"
#include "wire/ParameterTable.h"

namespace mj::server {

// One operator request (operation 7): its console record, and the limits of its value.
struct ConsoleCommand {
  std::uint8_t subCode = 0;  // ServerCode::ConsoleOp
  std::string text;          // 7/1
  std::int32_t number = 0;   // 7/4 minutes, 7/6 interval minutes, 7/7 mode
  bool flag = false;         // 7/5

  static Result<ConsoleCommand> Parse(const ParameterTable& params);
};

// What the console sets, and the maintenance countdown it starts.
struct ConsoleState {
  bool giftEvent = false;
  std::int32_t giftIntervalMinutes = 60;
  std::int32_t interstitialMode = 0;  // AdsIntMode: 0 normal, 1 double, 2 full
  // Maintenance: announced, and the time at which every player is disconnected.
  bool maintenance = false;
  std::int64_t maintenanceAtMs = 0;

  // The status report (event 7/3) of this state.
  StatusReport Report(std::int32_t online, std::string top) const;

  // Minutes left until the disconnect, rounded up; 0 once it has passed.
  std::int32_t MaintenanceMinutes(std::int64_t nowMs) const;
};

}  // namespace mj::server
