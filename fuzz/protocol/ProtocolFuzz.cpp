// Arbitrary bytes -> parameter table -> every record's decoder. The table is tried both as a
// record table and, when it is an envelope, through its nested record, so that inputs built
// from real events reach the record fields.
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/RecordCodec.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "wire/WireCodec.h"

namespace {

template <class R>
void Decode(const mj::ParameterTable& table) {
  auto record = R::ToData(table);
  if (!record) return;
  // What decodes must encode, through the same field table, to a table that decodes to the
  // same record.
  auto again = R::ToData(mj::RecordCodec::Encode(*record));
  if (!again || !(*again == *record)) __builtin_trap();
}

void DecodeAll(const mj::ParameterTable& table) {
  Decode<mj::StartMJ13Data>(table);
  Decode<mj::ChangeMJ13Data>(table);
  Decode<mj::CheckMJ13Data>(table);
  Decode<mj::SelectMJ13Data>(table);
  Decode<mj::TipsMJ13Data>(table);
  Decode<mj::LizhMJ13Data>(table);
  Decode<mj::MagicMJ13Data>(table);
  Decode<mj::OpportunityMJ13Data>(table);
  Decode<mj::DondenMJ13Data>(table);
  Decode<mj::EndMJ13Data>(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto table = mj::WireCodec::DecodeTable(std::span<const std::uint8_t>(data, size));
  if (!table.ok()) return 0;
  DecodeAll(*table);
  if (auto received = mj::MJ13Message::Open(*table)) DecodeAll(*received->record);
  return 0;
}
