/*
 * Looks up catalogue rows by number, comparing with the array size before indexing.
 */
#include "rules/Patterns.h"

namespace mj {

const Patterns::Row* Patterns::OrdinaryRow(std::uint8_t id) {
  return id < kOrdinaryRows.size() ? &kOrdinaryRows[id] : nullptr;
}

const Patterns::Row* Patterns::LimitRow(std::uint8_t id) {
  return id < kLimitRows.size() ? &kLimitRows[id] : nullptr;
}

}  // namespace mj
