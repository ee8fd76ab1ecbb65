#pragma once

#include <memory>

namespace mj {

// Lends an object to the ad network as a weakly held listener: the network's weak_ptr expires
// when the owner (and with it the anchor) is destroyed, so a late answer never reaches a
// component that has gone.
class ListenerAnchor {
 public:
  template <class Listener>
  std::weak_ptr<Listener> Lend(Listener* listener) const {
    return std::shared_ptr<Listener>(anchor_, listener);
  }

 private:
  std::shared_ptr<bool> anchor_ = std::make_shared<bool>(true);
};

}  // namespace mj
