/*
 * A first-in, first-out queue in which each operation holds the mutex for its whole body; a size
 * may be outdated as soon as it is returned.
 */
#include "table/TableMessageQueue.h"

#include <utility>

namespace mj {

void TableMessageQueue::Push(ParameterTable entry) {
  const std::lock_guard guard(lock_);
  entries_.push_back(std::move(entry));
}

std::optional<ParameterTable> TableMessageQueue::Pop() {
  const std::lock_guard guard(lock_);
  // An empty queue answers at once instead of blocking.
  if (entries_.empty()) return std::nullopt;
  std::optional<ParameterTable> front(std::move(entries_.front()));
  entries_.pop_front();
  return front;
}

std::size_t TableMessageQueue::size() const {
  const std::lock_guard guard(lock_);
  return entries_.size();
}

}  // namespace mj
