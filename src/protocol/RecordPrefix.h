#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "protocol/RecordCodec.h"

namespace mj {

// A message record read up to its first key that is missing or mistyped
// (MessageRecord::DecodePrefix): the rows before that key hold their values, the rest mean
// nothing. The client's handlers store the fields it reached and do what follows the last
// field only when it is complete.
template <class R>
class RecordPrefix {
 public:
  // `stop` is empty when every row read.
  RecordPrefix(R record, std::size_t rows, std::optional<RecordCodec::Stop> stop)
      : record_(std::move(record)), rows_(rows), stop_(stop) {}

  // Every row read: the record is what a strict decode would give.
  bool complete() const { return !stop_; }
  // Rows read, from the first.
  std::size_t rows() const { return rows_; }

  // True when Member's row was read (an optional one: read, or absent).
  template <auto Member>
  bool Reached() const {
    return rows_ > RowOf<Member>();
  }

  // Copies Member into `to` when its row was read.
  template <auto Member, class T>
  bool Store(T& to) const {
    if (!Reached<Member>()) return false;
    to = record_.*Member;
    return true;
  }

  const R& record() const { return record_; }
  const R& operator*() const { return record_; }
  const R* operator->() const { return &record_; }

  // Where and why the read stopped ("key 4 is missing"); empty when complete.
  std::string Why() const {
    if (!stop_) return {};
    std::string why = "key " + std::to_string(stop_->key);
    why += stop_->missing ? " is missing" : std::string(" is not ") + stop_->expected;
    return why;
  }

 private:
  template <auto Member>
  static constexpr std::size_t RowOf() {
    constexpr std::size_t row = [] {
      std::size_t found = RecordCodec::kRows<R>;
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((IsRowOf<Member>(std::get<I>(R::kFields)) ? (found = I, 0) : 0), ...);
      }
      (std::make_index_sequence<RecordCodec::kRows<R>>{});
      return found;
    }();
    static_assert(row < RecordCodec::kRows<R>, "not a member of the record's field table");
    return row;
  }

  template <auto Member, class Row>
  static constexpr bool IsRowOf(const Row& row) {
    if constexpr (std::is_same_v<decltype(row.member), decltype(Member)>) {
      return row.member == Member;
    } else {
      return false;
    }
  }

  R record_;
  std::size_t rows_;
  std::optional<RecordCodec::Stop> stop_;
};

}  // namespace mj
