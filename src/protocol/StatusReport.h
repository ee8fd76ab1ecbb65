#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// The console's status report (event 7/3), the answer to every console command that sets.
struct StatusReport {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kBroadcast;
  static constexpr std::uint8_t kSubCode = ServerCode::BroadcastEv::kStatusReport;

  std::int32_t online = 0;  // sessions signed in
  std::string top{};        // the running period's leader, empty when none
  bool giftEvent = false;
  std::int32_t giftIntervalMinutes = 0;
  std::int32_t interstitialMode = 0;  // AdsIntMode: 0 normal, 1 double, 2 full

  static constexpr auto kFields = std::tuple{
      field::Int32(1, &StatusReport::online),
      field::String(2, &StatusReport::top),
      field::Bool(3, &StatusReport::giftEvent),
      field::Int32(4, &StatusReport::giftIntervalMinutes),
      field::Int32(5, &StatusReport::interstitialMode),
  };

  static std::optional<StatusReport> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const StatusReport&) const = default;
};

}  // namespace mj
