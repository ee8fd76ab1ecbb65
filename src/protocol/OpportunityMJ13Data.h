#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/IMJ13Data.h"
#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// The last-opportunity draw (code 6, both directions). The client answers with the
// constructor's zeros once the draw is over.
class OpportunityMJ13Data : public IMJ13Data {
 public:
  OpportunityMJ13Data() = default;

  std::uint8_t pid = 0;
  std::array<std::uint8_t, 10> list{};  // the cards in the order they are turned up
  std::uint8_t HuNO = 0;                // the winning turn-up from 0; 3 or more = none

  static constexpr auto kFields = std::tuple{
      field::Byte(0, &OpportunityMJ13Data::pid),
      field::Bytes(1, &OpportunityMJ13Data::list),
      field::Byte(2, &OpportunityMJ13Data::HuNO),
  };

  static std::optional<OpportunityMJ13Data> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const OpportunityMJ13Data&) const = default;
};

}  // namespace mj
