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

 private:
  friend class World;
  // Runs what was posted before the call; effects posted while running wait for the next frame.
  void RunPending();

  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
  std::vector<std::function<void()>> running_;
};

}  // namespace mj
