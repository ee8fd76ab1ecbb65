#pragma once

#include <functional>

#include "engine/Component.h"
#include "services/AdShowCompletionState.h"

namespace mj {

class Button;
class TextLabel;

// The house ad network's full-screen advertisement: a countdown driven by frame time. It ends
// COMPLETED when the countdown runs out, or SKIPPED when its close control (shown once
// closableAfter seconds have passed) is used first; either way it reports once and removes
// itself.
class HouseAdOverlay : public Component {
 public:
  struct Parts {
    TextLabel* countdown = nullptr;
    Button* closeBtn = nullptr;  // null: cannot be closed early
  };
  using Finished = std::function<void(AdShowCompletionState)>;

  HouseAdOverlay(Parts parts, float seconds, float closableAfter, Finished finished);

  // Whole seconds left, as the countdown shows them.
  int SecondsLeft() const;
  // The close control: ends the advertisement as skipped.
  void Close();

 protected:
  void Start() override;
  void Update() override;

 private:
  void ShowCountdown();
  void Finish(AdShowCompletionState state);

  Parts parts_;
  float seconds_;
  float closableAfter_;
  float elapsed_ = 0.0f;
  bool finished_ = false;
  Finished onFinished_;
};

}  // namespace mj
