/*
 * Passes the video reward answer through MessageRecord in both directions, adding no range checks
 * of its own.
 */
#include "protocol/VideoRewardPaid.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<VideoRewardPaid> VideoRewardPaid::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<VideoRewardPaid>(table);
}

ParameterTable VideoRewardPaid::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj
