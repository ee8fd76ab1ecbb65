#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace mj {

class Component;

// Runs a component's scene effects on the main thread: at once when called there, otherwise
// posted to the world's dispatcher for the beginning of the next frame, and dropped when the
// component is gone by then. Server handlers use it, as the pause-time pump thread runs them.
// Made on the main thread, as a member of the component it serves.
class MainThreadGate {
 public:
  MainThreadGate();
  ~MainThreadGate();
  MainThreadGate(const MainThreadGate&) = delete;
  MainThreadGate& operator=(const MainThreadGate&) = delete;

  bool OnMainThread() const { return std::this_thread::get_id() == main_; }
  void Run(Component& owner, std::function<void()> effect);

 private:
  std::thread::id main_;
  std::shared_ptr<std::atomic<bool>> alive_;
};

}  // namespace mj
