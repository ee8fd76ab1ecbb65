#pragma once

#include <memory>

namespace mj {

// The liveness flag of an object or component, made only when someone asks for a Ref. A copy of
// the owner gets a flag of its own.
class LifeToken {
 public:
  LifeToken() = default;
  LifeToken(const LifeToken&) {}
  LifeToken& operator=(const LifeToken&) { return *this; }
  ~LifeToken() {
    if (alive_) {
      *alive_ = false;
    }
  }
  const std::shared_ptr<const bool>& Get() const {
    if (!alive_) {
      alive_ = std::make_shared<bool>(true);
      shared_ = alive_;
    }
    return shared_;
  }

 private:
  mutable std::shared_ptr<bool> alive_;
  mutable std::shared_ptr<const bool> shared_;
};

// A pointer to a scene object or component that turns null once its target is freed (at the end
// of the frame it was destroyed in), for holders that may outlive what they point at, such as
// persistent objects across a scene change. Main thread only.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target) {  // NOLINT: a Ref stands in for a pointer
    if (target != nullptr) {
      ptr_ = target;
      alive_ = target->life().Get();
    }
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT

  T* get() const { return alive_ && *alive_ ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    ptr_ = nullptr;
    alive_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<const bool> alive_;
};

}  // namespace mj
