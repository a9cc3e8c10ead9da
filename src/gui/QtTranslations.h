// Qt's own texts (its dialogs, the standard buttons, the context menus of its editors) in the
// user's language.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class QTranslator;

namespace veltrano::gui {

// Loads Qt's translation for `locale` from `folder` (Qt's translations folder in the program)
// and installs it in `app`, which owns it. Returns it, or nullptr when the folder holds none for
// that language: Qt then keeps its English texts.
QTranslator* InstallQtTranslations(QCoreApplication& app, const QLocale& locale, const QString& folder);

// Qt's translations folder of this system (Debian's qt6-translations-l10n fills it).
QString QtTranslationsFolder();

}  // namespace veltrano::gui
