// The desktop program: the session, the main window, the event loop.
#include <QApplication>
#include <QIcon>

#include "desktop/AppSession.h"
#include "gui/CloseSignals.h"
#include "gui/QtTranslations.h"
#include "gui/TForm1.h"
#include "util/Platform.h"

int main(int argc, char** argv) {
  // A request to end that comes while the program starts waits until the window can save.
  veltrano::platform::HoldEndRequests();
  QApplication app(argc, argv);
  // Qt's own dialogs and buttons in the user's language, as the desktop around them.
  veltrano::gui::InstallQtTranslations(app, QLocale::system(), veltrano::gui::QtTranslationsFolder());
  QApplication::setApplicationName(QStringLiteral("Veltrano"));
  QApplication::setDesktopFileName(QStringLiteral("veltrano"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("veltrano"), QIcon(QStringLiteral(":/veltrano.svg"))));
  veltrano::TAppSession session;
  session.Start();
  veltrano::gui::TForm1 window(session);
  veltrano::gui::CloseOnSignals(&window, [&window] { window.EndRequested(); });
  window.show();
  return app.exec();
}
