/*
 * Stores the sleep timeout, forwarding it to the backend when a world is set.
 */
#include "engine/Screen.h"

#include "engine/World.h"

namespace mj {

void Screen::SetSleepTimeout(int seconds) {
  sleepTimeout_ = seconds;
  if (world_ != nullptr) {
    world_->backend().SetSleepTimeout(seconds);
  }
}

}  // namespace mj
