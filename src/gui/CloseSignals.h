// SIGTERM, SIGINT and SIGHUP close the main window as its close button does, so the
// shutdown runs and the settings are saved: the handler only writes a byte to a pipe,
// which the window's event loop reads.
#pragma once

class QWidget;

namespace veltrano::gui {

// Installs the handlers once per process; the signals then close `window`.
bool CloseOnSignals(QWidget* window);

}  // namespace veltrano::gui
