/*
 * Answers queries about one frame's touches and keys from lists that Clear empties.
 */
#include "engine/Input.h"

#include <algorithm>

namespace mj {

std::optional<Touch> Input::SingleTouchBegan() const {
  // The size test must come first: front() on an empty vector is undefined.
  if (touches_.size() == 1 && touches_.front().phase == TouchPhase::Began) {
    return touches_.front();
  }
  return std::nullopt;
}

bool Input::GetKeyDown(Key key) const {
  return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

void Input::Clear() {
  touches_.clear();
  keysDown_.clear();
  text_.clear();
  wheel_ = 0.0f;
}

}  // namespace mj
