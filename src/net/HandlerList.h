#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace mj {

// The handlers of one kind, called in the order they were added. Handlers are identified by
// their shared pointer, as a delegate is by its target.
//
// Every member takes the owner's dispatch lock, the same lock the owner holds while it
// dispatches, so that a Remove made on another thread waits for a dispatch in progress there
// to end: once Remove returns, the handler is never called again, on any thread. On the
// dispatching thread itself (a handler removing itself or another) the lock is already held,
// and the dispatch skips what was removed. A dispatch calls only the handlers that were
// present when it started.
template <class Handler>
class HandlerList {
 public:
  using Ptr = std::shared_ptr<Handler>;

  explicit HandlerList(std::recursive_mutex& dispatchLock) : lock_(dispatchLock) {}
  HandlerList(const HandlerList&) = delete;
  HandlerList& operator=(const HandlerList&) = delete;

  void Add(Ptr handler) {
    if (!handler) return;
    std::lock_guard guard(lock_);
    Edit([&](Entries& entries) { entries.push_back(std::make_shared<Entry>(std::move(handler))); });
  }

  void Remove(const Ptr& handler) {
    std::lock_guard guard(lock_);
    auto it = std::find_if(entries_->begin(), entries_->end(),
                           [&](const auto& entry) { return entry->handler == handler; });
    if (it == entries_->end()) return;
    (*it)->removed = true;
    const auto index = it - entries_->begin();
    Edit([&](Entries& entries) { entries.erase(entries.begin() + index); });
  }

  std::size_t size() const {
    std::lock_guard guard(lock_);
    return entries_->size();
  }

  template <class... Args>
  void Call(Args&&... args) const {
    std::lock_guard guard(lock_);
    // Kept alive for this dispatch whatever the handlers add or remove meanwhile.
    const std::shared_ptr<const Entries> entries = entries_;
    for (const auto& entry : *entries) {
      if (!entry->removed) (*entry->handler)(args...);
    }
  }

 private:
  struct Entry {
    explicit Entry(Ptr h) : handler(std::move(h)) {}
    Ptr handler;
    bool removed = false;
  };
  using Entries = std::vector<std::shared_ptr<Entry>>;

  // The list is replaced, never changed in place, so a dispatch keeps the one it started with.
  template <class Change>
  void Edit(Change change) {
    auto next = std::make_shared<Entries>(*entries_);
    change(*next);
    entries_ = std::move(next);
  }

  std::recursive_mutex& lock_;
  std::shared_ptr<const Entries> entries_ = std::make_shared<const Entries>();
};

}  // namespace mj
