// The window's thread of a fake view: calls posted from a model's threads wait in a queue
// until the test runs them, as a window's event loop would run them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace veltrano::testkit {

class TPostedCalls {
 public:
  void Post(std::function<void()> call) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(call));
    }
    cv_.notify_all();
  }

  // Runs posted calls until `done` holds; false after 20 s (a hang, not a slow machine).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      std::function<void()> call;
      {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return false;
        call = std::move(queue_.front());
        queue_.pop_front();
      }
      call();
    }
    return true;
  }

  // Runs the calls already posted, and those they post.
  void Drain() {
    for (;;) {
      std::function<void()> call;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        call = std::move(queue_.front());
        queue_.pop_front();
      }
      call();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace veltrano::testkit
