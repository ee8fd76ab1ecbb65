/*
 * Reads and writes the wallet record, its optional away result included, through MessageRecord's
 * shared templates.
 */
#include "protocol/WalletUpdate.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<WalletUpdate> WalletUpdate::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<WalletUpdate>(table);
}

ParameterTable WalletUpdate::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj
