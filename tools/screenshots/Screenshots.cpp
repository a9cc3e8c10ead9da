// Renders the windows offscreen for the README: the main window at a first start (a made-up
// home holding the example drawings of `make demo`), the main window listing them, the three
// pages of the settings dialog, the main window after converting them, and the report of a
// batch with converted, skipped and failed files and warnings; then the preview pane with a
// layer highlighted, and "変換の確認" before a batch.
//
//   veltrano-screenshots --demo-gen PATH --names FILE.csv --out DIR
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "desktop/AppSession.h"
#include "gui/MessageBoxes.h"
#include "gui/QtText.h"
#include "gui/TBatchReportDialog.h"
#include "gui/TConvertConfirmDialog.h"
#include "gui/TForm1.h"
#include "gui/TForm2.h"
#include "gui/TPreviewPane.h"
#include "gui/TplExplorerFolderTree.h"
#include "names/NameSets.h"
#include "settings/NamesCsv.h"
#include "util/FileUtils.h"

using namespace veltrano;
using namespace veltrano::gui;

namespace {

bool Save(QWidget* widget, const QString& path) {
  const bool ok = widget->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

// The pictures taken before the preview pane came show the windows without it, as before.
bool WithoutPane(const QString& programFolder) {
  QFile view(programFolder + "/veltrano-view.ini");
  return view.open(QIODevice::WriteOnly) && view.write("PreviewShown=0\nConfirmBeforeConvert=0\n") > 0;
}

bool WaitIdle(TForm1& form) {
  const bool idle = QTest::qWaitFor([&] { return !form.Model().Listing() && !form.Model().BatchRunning(); }, 30000);
  QApplication::processEvents();
  return idle;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Veltrano"));
  QString demoGen, names, out;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--demo-gen") demoGen = args[i + 1];
    else if (args[i] == "--names") names = args[i + 1];
    else if (args[i] == "--out") out = args[i + 1];
  }
  if (demoGen.isEmpty() || names.isEmpty() || out.isEmpty()) {
    std::fprintf(stderr, "Usage: veltrano-screenshots --demo-gen PATH --names FILE.csv --out DIR\n");
    return 2;
  }
  QDir().mkpath(out);
  QTemporaryDir work;
  const QString program = work.path() + "/program", drawings = work.path() + "/図面", converted = work.path() + "/変換後";
  for (const QString& folder : {program, drawings, converted}) QDir().mkpath(folder);
  if (QProcess::execute(demoGen, {drawings}) != 0) {
    std::fprintf(stderr, "veltrano-screenshots: %s failed\n", qPrintable(demoGen));
    return 1;
  }

  // The state a user would have left: a wider window, the drawings' folder and the names.
  TWindowState state;
  state.Left = 0;
  state.Top = 0;
  state.Width = 1000;
  state.Height = 540;
  state.PanelWidth = 180;
  state.preFolder = T(drawings);
  // Every column within the 800 pixels of the offscreen screen, the settings column too.
  state.ColumnWidths = {100, 40, 180, 136, 55, 36};
  TConvertSettings settings;
  TNamesCsv csv;
  TNamesCsvError error;
  if (!ReadNamesCsvFile(T(names), csv, error)) {
    std::fprintf(stderr, "veltrano-screenshots: %s could not be read\n", qPrintable(names));
    return 1;
  }
  ApplyNamesCsv(csv, settings);
  if (!WriteSettingsFile(T(program + "/veltrano.dat"), state, settings)) return 1;
  // Two sets for the dialog's set row, and rules for its rules page.
  {
    const Text sets = SetsFolderFor(T(program + "/veltrano.dat"));
    TNamesCsvInfo info;
    info.Title = u"事務所標準";
    info.Source = u"例";
    if (SaveNameSet(sets, u"office", settings, info) != TSetResult::Done) return 1;
    TConvertSettings numbered;
    for (int i = 0; i < kLayerCount; ++i) numbered.LayerNames[static_cast<std::size_t>(i)] = IntToText(i);
    info.Title = u"番号だけ";
    if (SaveNameSet(sets, u"numbered", numbered, info) != TSetResult::Done) return 1;
    TNameOptions options;
    options.Rules = {{TRuleScope::Layer, u"D-*", u"C-*"}, {TRuleScope::All, u"壁?", u"壁"}, {TRuleScope::Group, u"*設備", u"設備"}};
    options.RulesOn = true;
    if (!SaveNameOptions(T(program + "/veltrano.dat"), options, true)) return 1;
  }

  SetMessageBoxHook([](TBoxKind, const QString&) { return QMessageBox::Ok; });
  bool ok = true;
  {
    // A first start: no settings file, and a home of a Japanese desktop with its own folders
    // and the drawings; the tree's top shows home, its desktop and documents folders and "/".
    QTemporaryDir firstWork;
    const QString firstProgram = firstWork.path() + "/program", home = firstWork.path() + "/home";
    for (const QString& folder : {firstProgram, home + "/.config", home + "/デスクトップ", home + "/ドキュメント", home + "/図面"})
      QDir().mkpath(folder);
    QFile dirs(home + "/.config/user-dirs.dirs");
    if (!dirs.open(QIODevice::WriteOnly) ||
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\nXDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n") < 0)
      return 1;
    dirs.close();
    if (QProcess::execute(demoGen, {home}) != 0) return 1;
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    if (!WithoutPane(firstProgram)) return 1;
    TAppSession first(T(firstProgram + "/"), true);
    first.Start();
    TForm1 form(first);
    form.show();
    ok &= QTest::qWaitForWindowExposed(&form) && WaitIdle(form);
    ok &= Save(&form, out + "/main-window-first-start.png");
    form.close();
  }

  // A folder as users have them, for the report: the drawings, figure files, a backup, a note
  // and a drawing cut short; the JWC drawing cannot hold every name whole. In a tree of its
  // own, so that the other pictures show the folders they always showed.
  QTemporaryDir batchWork;
  const QString mixed = batchWork.path() + "/一括";
  QDir().mkpath(mixed);
  if (QProcess::execute(demoGen, {mixed}) != 0) return 1;
  for (const char* name : {"部品-ドア.jws", "部品-窓.jws", "部品-便器.jws", "記号-方位.jwk", "plan-600.BAK", "メモ.txt"}) {
    QFile file(mixed + "/" + QString::fromUtf8(name));
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1) return 1;
  }
  QFile whole(mixed + "/plan-600.jww"), cut(mixed + "/破損した図面.jww");
  if (!whole.open(QIODevice::ReadOnly) || !cut.open(QIODevice::WriteOnly) || cut.write(whole.read(whole.size() / 2)) < 0)
    return 1;
  cut.close();

  if (!WithoutPane(program)) return 1;
  TAppSession session(T(program + "/"), true);
  session.Start();
  TForm1::SetReportHook([](TBatchReportDialog&) {});  // the batches before the report's own
  TForm1::SetFolderPickerHook([&](const QString&, const QString&) { return converted; });
  {
    TForm1 form(session);
    // The tree from the example's own folder: the machine's other folders are no one's business.
    form.plExplorerFolderTree1->SetRootFolder(T(work.path()));
    form.plExplorerFolderTree1->SetSelectFolder(T(drawings));
    form.show();
    ok &= QTest::qWaitForWindowExposed(&form) && WaitIdle(form);
    form.ListView1->selectAll();
    ok &= Save(&form, out + "/main-window.png");

    QTimer::singleShot(0, &form, [&] {
      TForm2& dialog = *form.SettingsDialog();
      // A set chosen in the row, and a name given twice: its markers and the count show.
      dialog.ComboBoxSets->setCurrentIndex(1);
      dialog.Sets->Selected = 1;
      dialog.Edit[2]->setText(dialog.Edit[1]->text());
      emit dialog.Edit[2]->textEdited(dialog.Edit[2]->text());
      const char* pages[] = {"settings-groups.png", "settings-layers.png", "settings-other.png", "settings-rules.png"};
      for (int page = 0; page < 4; ++page) {
        dialog.PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        ok &= Save(&dialog, out + "/" + pages[page]);
      }
      dialog.reject();
    });
    QTest::mouseClick(form.Button2, Qt::LeftButton);

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    form.ListView1->selectAll();
    QTest::mouseClick(form.ButtonT, Qt::LeftButton);
    ok &= WaitIdle(form);
    ok &= Save(&form, out + "/main-after-batch.png");

    bool reported = false;
    TForm1::SetReportHook([&](TBatchReportDialog& dialog) {
      QApplication::processEvents();
      ok &= Save(&dialog, out + "/qt-batch-report.png");
      reported = true;
    });
    form.plExplorerFolderTree1->SetRootFolder(T(batchWork.path()));
    form.plExplorerFolderTree1->SetSelectFolder(T(mixed));
    form.Model().Timer1Timer(T(mixed));  // as a click in the tree would
    ok &= QTest::qWaitFor([&] { return form.Model().preFolder == T(mixed) && !form.Model().Listing(); }, 30000);
    QApplication::processEvents();
    form.ListView1->selectAll();
    QTest::mouseClick(form.ButtonT, Qt::LeftButton);
    ok &= WaitIdle(form) && reported;
    TForm1::SetReportHook(nullptr);
    form.close();
  }

  {
    // The preview: the window over the drawings with the pane beside it, the plan
    // in focus with its walls' layer highlighted; then "変換の確認" for all three drawings.
    QTemporaryDir previewWork;
    const QString previewProgram = previewWork.path() + "/program";
    QDir().mkpath(previewProgram);
    // The offscreen screen is 800 x 600: the tree narrower, so that the pane gets its width.
    TWindowState wide = state;
    wide.Width = 550;
    wide.Height = 600;
    wide.PanelWidth = 165;
    wide.ColumnWidths = {100, 45, 150, 140, 70, 45};
    wide.DestFolder = T(converted);
    if (!WriteSettingsFile(T(previewProgram + "/veltrano.dat"), wide, settings)) return 1;
    TAppSession previewSession(T(previewProgram + "/"), true);
    previewSession.Start();
    TForm1 form(previewSession);
    form.plExplorerFolderTree1->SetRootFolder(T(work.path()));
    form.plExplorerFolderTree1->SetSelectFolder(T(drawings));
    form.show();
    ok &= QTest::qWaitForWindowExposed(&form) && WaitIdle(form);
    QTableView* list = form.ListView1;
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->index(r, 0).data().toString() == QStringLiteral("plan-600.jww"))
        list->selectionModel()->setCurrentIndex(list->model()->index(r, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    TPreviewPane& pane = *form.Preview;
    ok &= QTest::qWaitFor([&] { return pane.ImageReady(); }, 30000);
    pane.Model().ClickLayer(1);  // 0-1, the walls
    ok &= QTest::qWaitFor([&] { return pane.ImageReady(); }, 30000);
    QApplication::processEvents();
    ok &= Save(&form, out + "/qt-preview.png");

    bool confirmed = false;
    TForm1::SetConfirmHook([&](TConvertConfirmDialog& dialog) {
      ok &= QTest::qWaitFor([&] { return dialog.Ready(); }, 30000);
      QApplication::processEvents();
      ok &= Save(&dialog, out + "/qt-convert-confirm.png");
      confirmed = true;
      dialog.ButtonCancel->click();
    });
    list->selectAll();
    QTest::mouseClick(form.ButtonT, Qt::LeftButton);
    ok &= WaitIdle(form) && confirmed;
    TForm1::SetConfirmHook(nullptr);
    form.close();
  }
  return ok ? 0 : 1;
}
