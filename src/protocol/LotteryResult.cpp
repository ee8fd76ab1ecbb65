/*
 * Converts the lottery draw to and from its parameter table.
 */
#include "protocol/LotteryResult.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<LotteryResult> LotteryResult::ToData(const ParameterTable& table) {
  // A missing key 1 gives nullopt, not zero gems.
  return MessageRecord::Decode<LotteryResult>(table);
}

ParameterTable LotteryResult::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj
