/*
 * Declares the record that carries a stake to the server, with its codes, field list and table
 * conversions.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// A seat asked for at the bet table (operation 4/2).
struct SeatRequest {
  static constexpr std::uint8_t kCode = ServerCode::Op::kBetTable;
  static constexpr std::uint8_t kSubCode = ServerCode::BetTableOp::kRequestSeat;

  std::int32_t stake = 0;

  // Key 0 of an operation holds the sub-code, so the stake starts at key 1.
  static constexpr auto kFields = std::tuple{
      field::Int32(1, &SeatRequest::stake),
  };

  static std::optional<SeatRequest> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const SeatRequest&) const = default;
};

}  // namespace mj
