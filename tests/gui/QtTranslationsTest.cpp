// Qt's own buttons, menus and dialogs follow the user's language, and the program starts in
// English ones when the translations are missing or damaged.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>
#include <memory>

#include "TestKit.h"
#include "gui/QtTranslations.h"

namespace veltrano::gui {
namespace {

using testkit::TTempDir;

// Takes the translator out again so that the other tests see Qt as it starts.
struct TInstalled {
  QTranslator* translator;
  ~TInstalled() {
    if (translator == nullptr) return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
};

struct TTexts {
  QString Yes, No;
  QStringList Menu;
};

// What the user meets: a question's buttons and a text box's context menu.
TTexts QtTexts() {
  TTexts texts;
  QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No);
  texts.Yes = box.button(QDialogButtonBox::Yes)->text();
  texts.No = box.button(QDialogButtonBox::No)->text();
  QLineEdit edit(QStringLiteral("x"));
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) texts.Menu << action->text();
  return texts;
}

TEST(QtTranslations, AJapaneseLocaleGetsQtsJapaneseButtonsAndMenus) {
  const TInstalled installed{
      InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Japanese, QLocale::Japan), QtTranslationsFolder())};
  ASSERT_NE(installed.translator, nullptr) << "no qtbase_ja.qm in " << QtTranslationsFolder().toStdString()
                                           << " (Debian's qt6-translations-l10n)";
  const TTexts texts = QtTexts();
  EXPECT_TRUE(texts.Yes.startsWith(QStringLiteral("はい"))) << texts.Yes.toStdString();
  EXPECT_TRUE(texts.No.startsWith(QStringLiteral("いいえ"))) << texts.No.toStdString();
  EXPECT_TRUE(texts.Menu.join(' ').contains(QStringLiteral("貼り付け"))) << texts.Menu.join(' ').toStdString();
}

TEST(QtTranslations, MissingOrDamagedTranslationsLeaveQtInEnglish) {
  TTempDir empty, damaged;
  testkit::WriteFileBytes(damaged.NativeFile("qtbase_ja.qm"), TBytes(64, 0xA5));
  for (const std::string& folder : {empty.NativeFile("nothing-here"), empty.Native(), damaged.Native()}) {
    SCOPED_TRACE(folder);
    const TInstalled installed{InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Japanese, QLocale::Japan),
                                                     QString::fromStdString(folder))};
    EXPECT_EQ(installed.translator, nullptr);
    const TTexts texts = QtTexts();
    EXPECT_EQ(texts.Yes, QStringLiteral("&Yes"));
    EXPECT_EQ(texts.No, QStringLiteral("&No"));
    EXPECT_TRUE(texts.Menu.join(' ').contains(QStringLiteral("Paste"))) << texts.Menu.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace veltrano::gui
