/*
 * Runs submitted jobs on a fixed set of threads and hands their results back as callbacks, which
 * run on whichever thread calls DrainCompletions. Work moves from the job queue to the completion
 * queue under one mutex, and neither a job nor a callback runs while it is held. Shutdown joins
 * the threads, so it has to be called from outside the pool.
 */
#include "server/session/WorkerPool.h"

#include <chrono>
#include <utility>

namespace mj::server {

WorkerPool::WorkerPool(std::size_t threads) {
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() { Shutdown(); }

bool WorkerPool::Submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
  }
  work_.notify_one();
  return true;
}

void WorkerPool::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping still drains the queue: a store write that was accepted is finished.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Counted under the same lock as the pop, so Pending never misses a job between queued and
      // running.
      ++running_;
    }
    Completion completion = job();
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (completion) completions_.push_back(std::move(completion));
    }
    done_.notify_all();
  }
}

std::size_t WorkerPool::DrainCompletions() {
  std::deque<Completion> ready;
  {
    std::lock_guard lock(mutex_);
    // Swapping the queue out lets a completion call Submit, which locks this non-recursive mutex
    // again.
    ready.swap(completions_);
  }
  for (auto& completion : ready) completion();
  return ready.size();
}

void WorkerPool::WaitForCompletion(int timeoutMs) {
  std::unique_lock lock(mutex_);
  done_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                 [this] { return !completions_.empty(); });
}

std::size_t WorkerPool::Pending() const {
  std::lock_guard lock(mutex_);
  return jobs_.size() + running_;
}

void WorkerPool::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  work_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}

}  // namespace mj::server
