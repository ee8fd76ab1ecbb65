#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "wire/ParameterTable.h"

namespace mj {

// The table messages received and not yet applied (each the whole table of one event 5), oldest
// first. The event handler fills it on whichever thread pumps the connection (the pump thread
// while the app is paused); the controller empties it on the main thread, hence the lock.
class TableMessageQueue {
 public:
  void Push(ParameterTable entry);
  std::optional<ParameterTable> Pop();
  std::size_t size() const;
  bool empty() const { return size() == 0; }

 private:
  mutable std::mutex lock_;
  std::deque<ParameterTable> entries_;
};

}  // namespace mj
