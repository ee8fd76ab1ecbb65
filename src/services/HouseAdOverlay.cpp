/*
 * Counts an advertisement's time down and reports once how it ended. Start wires the close button
 * and turns updating on; each Update adds the frame time and redraws, and either the full time or
 * Close leads to Finish, which destroys the overlay's object and then calls onFinished_.
 */
#include "services/HouseAdOverlay.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/Button.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace mj {

HouseAdOverlay::HouseAdOverlay(Parts parts, float seconds, float closableAfter, Finished finished)
    : parts_(parts),
      seconds_(seconds),
      closableAfter_(closableAfter),
      onFinished_(std::move(finished)) {}

int HouseAdOverlay::SecondsLeft() const {
  const float left = seconds_ - elapsed_;
  // Rounded up, so 4.2 seconds left show as 5 and 0 appears only when the time is up.
  return left <= 0.0f ? 0 : static_cast<int>(std::ceil(left));
}

void HouseAdOverlay::Close() { Finish(AdShowCompletionState::SKIPPED); }

void HouseAdOverlay::Start() {
  if (parts_.closeBtn != nullptr) parts_.closeBtn->onClick().AddListener([this] { Close(); });
  ShowCountdown();
  SetUpdating(true);
}

void HouseAdOverlay::Update() {
  elapsed_ += time().deltaTime();
  ShowCountdown();
  if (elapsed_ >= seconds_) Finish(AdShowCompletionState::COMPLETED);
}

void HouseAdOverlay::ShowCountdown() {
  if (parts_.countdown != nullptr) parts_.countdown->SetText(std::to_string(SecondsLeft()));
  if (parts_.closeBtn != nullptr) parts_.closeBtn->object().SetActive(elapsed_ >= closableAfter_);
}

void HouseAdOverlay::Finish(AdShowCompletionState state) {
  // The first ending counts: a Close after the time has run out, or a second one, changes nothing.
  if (finished_) return;
  finished_ = true;
  SetUpdating(false);
  world().Destroy(object());
  // Last: the listener may start a scene change or another advertisement.
  if (onFinished_) onFinished_(state);
}

}  // namespace mj
