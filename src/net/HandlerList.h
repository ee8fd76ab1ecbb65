#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace mj {

// A list of handlers that is never changed in place: adding or removing installs a new list by
// compare-and-swap, so a dispatch on another thread keeps the list it started with.
// Handlers are identified by their shared pointer, as a delegate is by its target.
template <class Handler>
class HandlerList {
 public:
  using Ptr = std::shared_ptr<Handler>;
  using List = std::vector<Ptr>;

  HandlerList() : list_(std::make_shared<const List>()) {}

  void Add(Ptr handler) {
    if (!handler) return;
    Update([&](const List& current, List& next) {
      next = current;
      next.push_back(handler);
      return true;
    });
  }

  void Remove(const Ptr& handler) {
    Update([&](const List& current, List& next) {
      auto it = std::find(current.begin(), current.end(), handler);
      if (it == current.end()) return false;
      next.reserve(current.size() - 1);
      next.insert(next.end(), current.begin(), it);
      next.insert(next.end(), it + 1, current.end());
      return true;
    });
  }

  std::shared_ptr<const List> Snapshot() const { return list_.load(); }

  template <class... Args>
  void Call(Args&&... args) const {
    const std::shared_ptr<const List> list = Snapshot();
    for (const Ptr& h : *list) (*h)(args...);
  }

 private:
  template <class Edit>
  void Update(Edit edit) {
    std::shared_ptr<const List> current = list_.load();
    for (;;) {
      auto next = std::make_shared<List>();
      if (!edit(*current, *next)) return;  // nothing to change: keep the installed list
      if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
        return;
    }
  }

  std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace mj
