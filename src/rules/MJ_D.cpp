/*
 * Reads an end record for display: pattern names come from Patterns, and the han total leads
 * through a tier to a multiplier and an amount. A settled amount in the record takes precedence
 * over that calculation.
 */
#include "rules/MJ_D.h"

#include "rules/Patterns.h"
#include "rules/Payout.h"

namespace mj {

std::string_view MJ_D::HUName(std::uint8_t id) {
  const Patterns::Row* row = Patterns::OrdinaryRow(id);
  return row != nullptr ? row->name : std::string_view();
}

std::string_view MJ_D::HU2Name(std::uint8_t id) {
  const Patterns::Row* row = Patterns::LimitRow(id);
  return row != nullptr ? row->name : std::string_view();
}

std::int32_t MJ_D::CalculationTi(const EndMJ13Data& data) {
  if (data.Hu2Count == 0 && data.HuCount == 0) return 0;
  return data.Data[data.HuPlayerID == 0 ? 0 : 1].TiCount;
}

std::uint8_t MJ_D::GetReward(std::int32_t ti) { return Tiers::Of(ti); }

std::int64_t MJ_D::WinAmount(const EndMJ13Data& data, std::int64_t stake,
                             std::span<const std::int32_t, Tiers::kCount> multipliers) {
  if (data.Hu2Count == 0 && data.HuCount == 0) return 0;
  if (data.Paid) return *data.Paid;
  // For example, 6 han is tier 4; with a multiplier of 8 there, a stake of 100 gives 800.
  return Payout::Amount(stake, multipliers[GetReward(CalculationTi(data))]);
}

// A loss of 500 with 300 held gives -300. A settled amount is only negated, not capped again.
std::int64_t MJ_D::Moved(const EndMJ13Data& data, std::int64_t stake,
                         std::span<const std::int32_t, Tiers::kCount> multipliers,
                         std::int64_t holds) {
  const std::int64_t amount = WinAmount(data, stake, multipliers);
  if (data.HuPlayerID == 0) return amount;
  return data.Paid ? -amount : -Payout::Paid(amount, holds);
}

}  // namespace mj
