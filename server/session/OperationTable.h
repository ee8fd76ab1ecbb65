#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/SessionId.h"
#include "server/session/StorePurpose.h"

namespace mj::server {

// Why the operation table refused an operation before any handler saw it.
enum class OperationRefusal : std::uint8_t {
  kNone,
  kNoSubCode,   // key 0 is not a byte
  kUnknown,     // no row for the code, or none for the sub-code
  kWrongPlace,  // not allowed where the session is
  kBusy,        // an exclusive operation while the session's last one is being worked on
  kNotSealed,   // an operation that must arrive sealed, sent without SendE
};

// The operations a session may send, one row each keyed by code and sub-code: the places (a bit
// each, the caller's numbering) it is allowed in, whether it must arrive sealed, whether it
// waits for the session's last exclusive operation, the store purpose its work books, and its
// handler. The dispatch reads this one table, so the place and sealed checks are in one spot,
// in that order: the row, the place, busy, sealed. A row for every sub-code of a code takes the
// sub-codes without a row of their own. Call is what a handler is given (the caller's type).
template <class Call>
class OperationTable {
 public:
  using Places = std::uint32_t;
  using Handler = std::function<void(Call&)>;
  // Answers a refusal where the client waits for one (a login refused as not sealed); called
  // with every refusal of its code, it picks those it answers.
  using Responder = std::function<void(SessionId, OperationRefusal)>;
  static constexpr int kAnySub = -1;

  static constexpr Places Place(int place) { return Places{1} << place; }

  struct Row {
    std::uint8_t code = 0;
    int sub = kAnySub;
    Places places = 0;
    bool sealed = false;
    bool exclusive = false;
    StorePurpose purpose = StorePurpose::kOther;
    std::string what;  // names the operation in refusals ("seat request")
    Handler handler;
  };

  void Add(Row row) {
    const std::pair<std::uint8_t, int> key{row.code, row.sub};
    rows_.insert_or_assign(key, std::move(row));
  }
  void Respond(std::uint8_t code, Responder responder) {
    responders_.insert_or_assign(code, std::move(responder));
  }

  // An operation as it arrived from a session.
  struct Arrival {
    std::uint8_t code = 0;
    std::optional<std::uint8_t> sub;  // empty: key 0 is not a byte
    int place = 0;
    bool busy = false;  // the session's last exclusive operation is being worked on
    bool sealed = false;
  };
  struct Found {
    const Row* row = nullptr;  // the row found, also when it refused; null when there is none
    OperationRefusal refused = OperationRefusal::kNone;
  };

  Found Find(const Arrival& a) const {
    if (!a.sub) return {nullptr, OperationRefusal::kNoSubCode};
    auto it = rows_.find({a.code, *a.sub});
    if (it == rows_.end()) it = rows_.find({a.code, kAnySub});
    if (it == rows_.end()) return {nullptr, OperationRefusal::kUnknown};
    const Row& row = it->second;
    if ((row.places & Place(a.place)) == 0) return {&row, OperationRefusal::kWrongPlace};
    if (row.exclusive && a.busy) return {&row, OperationRefusal::kBusy};
    if (row.sealed && !a.sealed) return {&row, OperationRefusal::kNotSealed};
    return {&row, OperationRefusal::kNone};
  }

  // Why a refusal, for the log; placeName names the caller's places ("in the lobby").
  std::string Why(const Arrival& a, const Found& found,
                  const std::function<const char*(int)>& placeName) const {
    switch (found.refused) {
      case OperationRefusal::kNone:
        return {};
      case OperationRefusal::kNoSubCode:
        return "key 0 is not a byte sub-code";
      case OperationRefusal::kUnknown:
        return KnownCode(a.code) ? "unknown sub-code" : "unknown operation";
      case OperationRefusal::kWrongPlace:
      case OperationRefusal::kBusy:  // the exclusive rows are the sign-in's: "while signing in"
        return found.row->what + " while " + placeName(a.place);
      case OperationRefusal::kNotSealed:
        return found.row->what + " sent without SendE";
    }
    return {};
  }

  // The code's responder, or null.
  const Responder* ResponderOf(std::uint8_t code) const {
    const auto it = responders_.find(code);
    return it == responders_.end() ? nullptr : &it->second;
  }

  // Every row, by code and sub-code (the any-sub row first).
  const std::map<std::pair<std::uint8_t, int>, Row>& rows() const { return rows_; }

 private:
  bool KnownCode(std::uint8_t code) const {
    const auto it = rows_.lower_bound({code, kAnySub});
    return it != rows_.end() && it->first.first == code;
  }

  std::map<std::pair<std::uint8_t, int>, Row> rows_;
  std::map<std::uint8_t, Responder> responders_;
};

}  // namespace mj::server
