#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/IAdNetwork.h"

namespace mj::test {

// An ad network that only records what it is asked; the test fires the callbacks.
class ScriptedAdNetwork : public IAdNetwork {
 public:
  struct Init {
    std::string gameId;
    bool testMode;
    std::weak_ptr<IAdsInitializationListener> listener;
  };
  template <class L>
  struct Request {
    std::string placementId;
    std::weak_ptr<L> listener;
  };

  void Initialize(const std::string& gameId, bool testMode,
                  std::weak_ptr<IAdsInitializationListener> listener) override {
    inits.push_back({gameId, testMode, std::move(listener)});
  }
  void Load(const std::string& placementId, std::weak_ptr<IAdsLoadListener> listener) override {
    loads.push_back({placementId, std::move(listener)});
  }
  void Show(const std::string& placementId, std::weak_ptr<IAdsShowListener> listener) override {
    shows.push_back({placementId, std::move(listener)});
  }

  // The listener of the last load or show; fails the test when there is none or it has gone.
  IAdsLoadListener& LastLoad() { return *Lock(loads); }
  IAdsShowListener& LastShow() { return *Lock(shows); }

  std::vector<Init> inits;
  std::vector<Request<IAdsLoadListener>> loads;
  std::vector<Request<IAdsShowListener>> shows;

 private:
  template <class L>
  static std::shared_ptr<L> Lock(const std::vector<Request<L>>& list) {
    if (list.empty()) throw std::logic_error("nothing was asked");
    std::shared_ptr<L> l = list.back().listener.lock();
    if (!l) throw std::logic_error("the listener has gone");
    return l;
  }
};

}  // namespace mj::test
