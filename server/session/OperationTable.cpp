/*
 * Maps a code and sub-code to a handler or to the reason for refusing it; an exact row goes before
 * the kAnySub row, and the place is tested last.
 */
#include "server/session/OperationTable.h"

namespace mj::server {

void OperationTable::Add(std::uint8_t code, int sub, Places allowed, std::string what,
                         Handler handler) {
  // Adding the same key again replaces the row.
  entries_[{code, sub}] = Entry{allowed, std::move(what), std::move(handler)};
}

OperationTable::Found OperationTable::Find(std::uint8_t code, std::uint8_t sub, int place,
                                           const std::function<const char*(int)>& placeName) const {
  auto it = entries_.find({code, sub});
  if (it == entries_.end()) it = entries_.find({code, kAnySub});
  if (it == entries_.end()) {
    // kAnySub is -1 and sorts before byte sub-codes, so lower_bound lands on the code's first row.
    const bool knownCode = entries_.lower_bound({code, kAnySub}) != entries_.end() &&
                           entries_.lower_bound({code, kAnySub})->first.first == code;
    return {nullptr, knownCode ? "unknown sub-code" : "unknown operation", true};
  }
  const Entry& e = it->second;
  if ((e.allowed & Place(place)) == 0)
    return {nullptr, e.what + " while " + placeName(place), false};
  return {&e.handler, {}, false};
}

}  // namespace mj::server
