#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/IMJ13Data.h"
#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// The card exchange after the deal (code 3, both directions). Sent: 1 at each marked hand
// position. Received: the complete new hand.
class ChangeMJ13Data : public IMJ13Data {
 public:
  ChangeMJ13Data() = default;

  std::uint8_t pid = 0;
  std::array<std::uint8_t, 13> pos_card{};

  static constexpr auto kFields = std::tuple{
      field::Byte(0, &ChangeMJ13Data::pid),
      field::Bytes(1, &ChangeMJ13Data::pos_card),
  };

  static std::optional<ChangeMJ13Data> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const ChangeMJ13Data&) const = default;
};

}  // namespace mj
