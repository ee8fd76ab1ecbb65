#pragma once

#include <cstdint>

#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/SnapshotMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "wire/ParameterTable.h"

namespace mj {

// A reader of the server's table records (event 5): one method per server code, called with
// the record decoded once, here. A reader overrides the methods of the records it reads; the
// others ignore theirs. An unknown code, or a record that does not decode, calls nothing: the
// reader sees it only in what Receive returns.
class TableRecordHandler {
 public:
  enum class Received : std::uint8_t {
    kApplied,      // the record decoded and its method was called
    kNoEnvelope,   // key 0 is not a byte code or key 1 not a nested record
    kUnknownCode,  // no record of that code
    kBadRecord,    // the record did not decode
  };

  TableRecordHandler() = default;
  TableRecordHandler(const TableRecordHandler&) = default;
  TableRecordHandler& operator=(const TableRecordHandler&) = default;
  virtual ~TableRecordHandler() = default;

  // The parameters of event 5, its envelope opened first.
  Received ReceiveEvent(const ParameterTable& event);
  // A record of the server code `code`.
  Received Receive(std::uint8_t code, const ParameterTable& record);

 protected:
  // The deal and the end also get the record's table: the hand's seal travels in keys beside
  // the record's fields (HandSeal).
  virtual void OnStart(const StartMJ13Data& /*deal*/, const ParameterTable& /*record*/) {}
  virtual void OnChange(const ChangeMJ13Data& /*exchanged*/) {}
  virtual void OnCheck(const CheckMJ13Data& /*offer*/) {}
  virtual void OnMagic(const MagicMJ13Data& /*offer*/) {}
  virtual void OnOpportunity(const OpportunityMJ13Data& /*offer*/) {}
  virtual void OnEnd(const EndMJ13Data& /*end*/, const ParameterTable& /*record*/) {}
  virtual void OnLizh(const LizhMJ13Data& /*ready*/) {}
  virtual void OnDonden(const DondenMJ13Data& /*swapped*/) {}
  virtual void OnSelect(const SelectMJ13Data& /*meld*/) {}
  virtual void OnTips(const TipsMJ13Data& /*tips*/) {}
  virtual void OnSnapshot(const SnapshotMJ13Data& /*snapshot*/) {}
};

}  // namespace mj
