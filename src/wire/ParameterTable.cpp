/*
 * Keeps a table as a vector of pairs in strictly ascending key order, so that lookup, replacement
 * and removal can use binary search. A nested table sits in a heap-allocated box whose copies are
 * deep.
 */
#include "wire/ParameterTable.h"

#include <algorithm>

namespace mj {

NestedTable::NestedTable() : table_(std::make_unique<ParameterTable>()) {}
NestedTable::NestedTable(ParameterTable table)
    : table_(std::make_unique<ParameterTable>(std::move(table))) {}
NestedTable::NestedTable(const NestedTable& other)
    : table_(std::make_unique<ParameterTable>(other.get())) {}
NestedTable& NestedTable::operator=(const NestedTable& other) {
  // The copy is finished before the old table is released, so assigning from a box nested inside
  // this one still reads live data.
  if (this != &other) table_ = std::make_unique<ParameterTable>(other.get());
  return *this;
}
NestedTable::~NestedTable() = default;
bool NestedTable::operator==(const NestedTable& other) const { return get() == other.get(); }

ParameterTable::ParameterTable(std::initializer_list<Entry> entries) {
  entries_.reserve(entries.size());
  // Going through Set lets the list come in any order; a repeated key keeps its last value.
  for (const Entry& e : entries) Set(e.first, e.second);
}

void ParameterTable::Set(Key key, ParameterValue value) {
  // Tables are mostly built and decoded in key order: appending is the common case.
  if (entries_.empty() || entries_.back().first < key) {
    entries_.emplace_back(key, std::move(value));
    return;
  }
  // Finds the first entry not below key: with keys 1, 4 and 9, key 5 lands on 9 and is inserted
  // before it.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, Key k) { return e.first < k; });
  if (it != entries_.end() && it->first == key) {
    it->second = std::move(value);
  } else {
    entries_.emplace(it, key, std::move(value));
  }
}

bool ParameterTable::Erase(Key key) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, Key k) { return e.first < k; });
  if (it == entries_.end() || it->first != key) return false;
  entries_.erase(it);
  return true;
}

const ParameterValue* ParameterTable::Value(Key key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, Key k) { return e.first < k; });
  if (it == entries_.end() || it->first != key) return nullptr;
  // Points into the vector, so a later Set or Erase can invalidate it.
  return &it->second;
}

}  // namespace mj
