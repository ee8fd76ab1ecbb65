#pragma once

namespace mj {

// A field that a copy does not take over: the copy starts from the field's initial value. Used for
// the engine's bookkeeping inside components (list slots, focus, play state), so that a copied
// component starts fresh while its settings are copied.
template <class T>
class Transient {
 public:
  Transient() = default;
  Transient(T initial) : initial_(initial), value_(initial) {}  // NOLINT: converts like T
  Transient(const Transient& other) : initial_(other.initial_), value_(other.initial_) {}
  Transient& operator=(const Transient&) { return *this; }
  Transient& operator=(T v) {
    value_ = v;
    return *this;
  }
  operator T() const { return value_; }  // NOLINT

 private:
  T initial_{};
  T value_{};
};

}  // namespace mj
