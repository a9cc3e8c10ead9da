// The system's requests to end, taken by one thread that waits for them with sigwait, so
// that no signal handler runs and a request never interrupts the program half way.
#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <thread>

#include "util/Platform.h"

namespace veltrano::platform {

namespace {

sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

std::mutex& CallbackMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void()>& Callback() {
  static auto* callback = new std::function<void()>;  // outlives the waiting thread
  return *callback;
}

}  // namespace

void HoldEndRequests() {
  const sigset_t set = EndSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void DeliverEndRequests(std::function<void()> onRequest) {
  HoldEndRequests();  // the waiting thread must find them held, whatever main did
  {
    std::lock_guard lock(CallbackMutex());
    Callback() = std::move(onRequest);
  }
  static std::once_flag started;
  std::call_once(started, [] {
    std::thread([] {
      const sigset_t set = EndSignals();
      for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        std::function<void()> call;
        {
          std::lock_guard lock(CallbackMutex());
          call = Callback();
        }
        if (call) call();
      }
    }).detach();
  });
}

}  // namespace veltrano::platform
