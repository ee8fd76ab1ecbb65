#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "core/SessionId.h"
#include "wire/ParameterTable.h"

namespace mj::server {

// The operations a session may send, keyed by code and sub-code, each with the places
// (a bit each, the caller's numbering) it is allowed in: one table that the dispatch reads, so
// the place check is in one spot. An entry for every sub-code of a code takes the sub-codes
// without an entry of their own.
class OperationTable {
 public:
  using Places = std::uint32_t;
  using Handler = std::function<void(SessionId, const ParameterTable&, bool encrypted)>;
  static constexpr int kAnySub = -1;

  static constexpr Places Place(int place) { return Places{1} << place; }

  // what names the operation in refusals ("seat request").
  void Add(std::uint8_t code, int sub, Places allowed, std::string what, Handler handler);

  struct Found {
    const Handler* handler = nullptr;  // null: refused, why says so
    std::string why;
    bool unknown = false;  // refused as no such code or sub-code (else: the place)
  };
  // The handler for the operation in that place; placeName names the place for the refusal.
  Found Find(std::uint8_t code, std::uint8_t sub, int place,
             const std::function<const char*(int)>& placeName) const;

 private:
  struct Entry {
    Places allowed = 0;
    std::string what;
    Handler handler;
  };
  std::map<std::pair<std::uint8_t, int>, Entry> entries_;
};

}  // namespace mj::server
