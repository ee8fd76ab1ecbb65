#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace mj {

// A list of listeners, as controls use for click and value-changed notifications. Listeners may be
// added or removed while the signal is being invoked; such changes apply from the next Invoke.
template <class... Args>
class Signal {
 public:
  using Listener = std::function<void(Args...)>;
  using Id = std::uint32_t;

  Id AddListener(Listener fn) {
    const Id id = ++lastId_;
    listeners_.push_back({id, std::move(fn)});
    return id;
  }
  void RemoveListener(Id id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t ListenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    if (listeners_.empty()) {
      return;
    }
    // A copy, so a listener that edits the list does not invalidate the loop.
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
      e.fn(args...);
    }
  }

 private:
  struct Entry {
    Id id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  Id lastId_ = 0;
};

}  // namespace mj
