// The desktop program for Windows: the session, the main window, the message loop.
#include <windows.h>

#include "desktop/AppSession.h"
#include "win32/TForm1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  OleInitialize(nullptr);  // the folder picker
  veltrano::TAppSession session;
  session.Start();
  veltrano::win32::TForm1 window(session);
  window.QuitOnDestroy = true;
  ShowWindow(window.Handle(), show);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(window.Handle(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  OleUninitialize();
  return 0;
}
