// The system's requests to end (SIGTERM, SIGINT, SIGHUP) close the main window as its close
// button does, so the shutdown runs and the settings are saved; those that came while the
// program was starting are held until then.
#pragma once

class QWidget;

namespace veltrano::gui {

// From now on the system's requests to end close `window`; a later call takes another window.
void CloseOnSignals(QWidget* window);

}  // namespace veltrano::gui
