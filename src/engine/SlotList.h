#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mj {

// Pointers in no particular order, each member keeping its own index (the Slot field, -1 when
// out), so that joining and leaving take constant time: the last entry fills the hole.
template <class T, auto Slot>
class SlotList {
 public:
  void Add(T& item) {
    auto& slot = item.*Slot;
    if (slot >= 0) return;
    slot = static_cast<std::int32_t>(items_.size());
    items_.push_back(&item);
  }

  void Remove(T& item) {
    auto& slot = item.*Slot;
    const std::int32_t at = slot;
    if (at < 0) return;
    T* last = items_.back();
    items_[static_cast<std::size_t>(at)] = last;
    last->*Slot = at;
    items_.pop_back();
    slot = -1;
  }

  std::span<T* const> all() const { return items_; }

 private:
  std::vector<T*> items_;
};

}  // namespace mj
