// Windows asks a console program to end through its control handler; a window program
// gets WM_CLOSE and WM_ENDSESSION on its window instead.
#include <windows.h>

#include <mutex>

#include "util/Platform.h"

namespace veltrano::platform {

namespace {

std::mutex& CallbackMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void()>& Callback() {
  static auto* callback = new std::function<void()>;
  return *callback;
}

BOOL WINAPI OnControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  std::function<void()> call;
  {
    std::lock_guard lock(CallbackMutex());
    call = Callback();
  }
  if (!call) return FALSE;
  call();
  return TRUE;
}

}  // namespace

void HoldEndRequests() {}

void DeliverEndRequests(std::function<void()> onRequest) {
  {
    std::lock_guard lock(CallbackMutex());
    Callback() = std::move(onRequest);
  }
  static std::once_flag installed;
  std::call_once(installed, [] { SetConsoleCtrlHandler(OnControl, TRUE); });
}

}  // namespace veltrano::platform
