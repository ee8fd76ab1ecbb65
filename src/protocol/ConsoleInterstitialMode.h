#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// Console: the interstitial mode every client is sent at login (operation 7/7).
struct ConsoleInterstitialMode {
  static constexpr std::uint8_t kCode = ServerCode::Op::kConsole;
  static constexpr std::uint8_t kSubCode = ServerCode::ConsoleOp::kInterstitialMode;

  std::int32_t mode = 0;  // AdsIntMode: 0 normal, 1 double, 2 full

  static constexpr auto kFields = std::tuple{
      field::Int32(1, &ConsoleInterstitialMode::mode),
  };

  static std::optional<ConsoleInterstitialMode> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const ConsoleInterstitialMode&) const = default;
};

}  // namespace mj
