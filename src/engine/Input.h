#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Touch.h"

namespace mj {

enum class Key { Back, Return, Backspace };

// What the player did during this frame, as the backend reported it.
class Input {
 public:
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_[static_cast<std::size_t>(i)]; }
  std::span<const Touch> touches() const { return touches_; }
  // The one touch of a frame with exactly one touch, when it has just begun: the only touch that
  // counts for picking things on the table.
  std::optional<Touch> SingleTouchBegan() const;

  // The phone's back key (Escape on a desktop) went down this frame.
  bool backKeyDown() const { return GetKeyDown(Key::Back); }
  bool GetKeyDown(Key key) const;
  // Text typed this frame (UTF-8), for the focused text entry.
  const std::string& inputString() const { return text_; }
  // The keys that went down this frame, in order (a key may repeat).
  std::span<const Key> keysDown() const { return keysDown_; }
  // Steps the mouse wheel turned this frame: positive away from the player (scroll up).
  float wheel() const { return wheel_; }

 private:
  friend class World;
  void Clear();

  std::vector<Touch> touches_;
  std::vector<Key> keysDown_;
  std::string text_;
  float wheel_ = 0.0f;
};

}  // namespace mj
