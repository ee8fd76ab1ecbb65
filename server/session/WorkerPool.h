#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mj::server {

// Runs blocking work (password hashing, store writes) off the game thread. A job returns what
// the game thread does with its result; the game thread runs those in DrainCompletions, so
// game state is only ever touched there.
class WorkerPool {
 public:
  using Completion = std::function<void()>;
  using Job = std::function<Completion()>;

  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();  // Shutdown()
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False once shutting down: the job is not run.
  bool Submit(Job job);
  // Runs the completions that are ready, in the order their jobs finished; their count.
  std::size_t DrainCompletions();
  // Blocks until a completion is ready or timeoutMs passes.
  void WaitForCompletion(int timeoutMs);
  // Jobs queued or running.
  std::size_t Pending() const;
  // Takes no new jobs, finishes every queued and running one, joins the threads. The
  // completions stay for a last DrainCompletions.
  void Shutdown();

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Job> jobs_;
  std::deque<Completion> completions_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace mj::server
