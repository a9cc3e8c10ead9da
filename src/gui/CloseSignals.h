// The system's requests to end (SIGTERM, SIGINT, SIGHUP) close the main window as its close
// button does, so the shutdown runs and the settings are saved; those that came while the
// program was starting are held until then.
#pragma once

#include <functional>

class QWidget;

namespace veltrano::gui {

// From now on the system's requests to end close `window`; a later call takes another window.
// `onRequest` runs on the window's thread first (the window then closes without asking).
void CloseOnSignals(QWidget* window, std::function<void()> onRequest = {});

}  // namespace veltrano::gui
