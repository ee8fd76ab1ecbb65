/*
 * Converts the device login to and from its parameter table by handing both directions to
 * MessageRecord.
 */
#include "protocol/DeviceLogin.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<DeviceLogin> DeviceLogin::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<DeviceLogin>(table);
}

ParameterTable DeviceLogin::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj
