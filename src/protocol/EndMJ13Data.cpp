/*
 * Reads and writes the end-of-hand record, leaving the keys of kFields to RecordCodec and handling
 * the optional paid amount beside it.
 */
#include "protocol/EndMJ13Data.h"

#include <algorithm>
#include <limits>

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<EndMJ13Data::Player> EndMJ13Data::Player::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<Player>(table);
}

std::optional<EndMJ13Data> EndMJ13Data::ToData(const ParameterTable& table) {
  std::optional<EndMJ13Data> end = RecordCodec::Decode<EndMJ13Data>(table);
  if (!end) return end;
  // A bad key 12 costs only the figure: the record that ends the hand still goes through.
  if (const std::int32_t* paid = table.Find<std::int32_t>(kPaidKey); paid != nullptr && *paid >= 0)
    end->Paid = *paid;
  return end;
}

ParameterTable EndMJ13Data::ToDictionary() const {
  ParameterTable record = RecordCodec::Encode(*this);
  // An empty Paid leaves the key out, whereas a Paid of 0 is written as 0.
  if (Paid) WritePaid(record, *Paid);
  return record;
}

void EndMJ13Data::WritePaid(ParameterTable& record, std::int64_t paid) {
  // Clamping comes before the narrowing cast: 3,000,000,000 is written as 2,147,483,647 and -5 as
  // 0.
  record.Set(kPaidKey, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                           paid, 0, std::numeric_limits<std::int32_t>::max())));
}

}  // namespace mj
