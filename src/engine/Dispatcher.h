#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace mj {

// Effects posted from any thread run on the main thread at the beginning of the next frame, in
// the order posted. Used by what the pause-time pump thread does to scene objects.
class Dispatcher {
 public:
  void Post(std::function<void()> effect);
  // Number of effects waiting; any thread.
  std::size_t pending() const;
  // Called (on the posting thread) after each Post, so that a loop waiting for input wakes up
  // and runs the effect; it must be safe to call from any thread. Empty: no call.
  void SetWakeup(std::function<void()> wake);
  // Calls the wakeup with nothing posted: something outside the world (the network, say) has
  // work for the next frame. Any thread.
  void Wake() const;

 private:
  friend class World;
  // Runs what was posted before the call; effects posted while running wait for the next frame.
  void RunPending();

  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
  std::vector<std::function<void()>> running_;
  std::function<void()> wake_;
};

}  // namespace mj
