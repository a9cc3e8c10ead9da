// A started session in a fresh program folder and the main window over it, with the
// message boxes, the file opener and the folder picker answered by the test. The user's
// home is a fresh folder too (Home()), so a first start lists nothing of the machine's.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <deque>
#include <memory>

#include "TestKit.h"
#include "desktop/AppSession.h"
#include "gui/MessageBoxes.h"
#include "gui/QtText.h"
#include "gui/TBatchReportDialog.h"
#include "gui/TConvertConfirmDialog.h"
#include "gui/TForm1.h"
#include "gui/TplExplorerFolderTree.h"
#include "util/FileUtils.h"

namespace veltrano::gui::testing {

// The row whose name column reads `name`, or -1.
inline int RowNamed(QTableView* view, const QString& name) {
  for (int r = 0; r < view->model()->rowCount(); ++r)
    if (view->model()->index(r, 0).data().toString() == name) return r;
  return -1;
}

// Selects a folder in the tree as a click would.
inline void ClickFolder(TplExplorerFolderTree* tree, const Text& folder) {
  const QModelIndex index = tree->IndexOf(folder);
  ASSERT_TRUE(index.isValid()) << ToUtf8(folder);
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) tree->Tree()->expand(parent);
  tree->Tree()->scrollTo(index);
  const QRect rect = tree->Tree()->visualRect(index);
  ASSERT_TRUE(tree->Tree()->viewport()->rect().contains(QPoint(rect.left() + 4, rect.center().y())))
      << tree->Tree()->viewport()->width() << " " << rect.left() << "," << rect.top();
  QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
}

struct TBox {
  TBoxKind Kind;
  QString Text;
};

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
      savedEnv.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv("HOME", QByteArray::fromStdString(user.Native()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(user.NativeFile(".config")));
    SetMessageBoxHook([this](TBoxKind kind, const QString& text) {
      boxes.push_back({kind, text});
      if (onBox) onBox(kind, text);
      if (kind != TBoxKind::YesNo) return QMessageBox::Ok;
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return QMessageBox::No;
      }
      const QMessageBox::StandardButton answer = answers.front();
      answers.pop_front();
      return answer;
    });
    // A report window is shown, handed to the test and closed again.
    TForm1::SetReportHook([this](TBatchReportDialog& dialog) {
      reports.push_back(dialog.Summary->text());
      if (onReport) onReport(dialog);
    });
    // "変換の確認" is answered with 変換 once it shows its list, unless the test answers.
    TForm1::SetConfirmHook([this](TConvertConfirmDialog& dialog) {
      ++confirms;
      if (!QTest::qWaitFor([&] { return dialog.Ready(); }, 20000)) ADD_FAILURE() << "the dry run did not end";
      if (onConfirm)
        onConfirm(dialog);
      else
        dialog.ButtonConvert->click();
    });
    TForm1::SetOpenFileHook([this](const Text& path) { opened.push_back(path); });
    TForm1::SetFolderPickerHook([this](const QString& caption, const QString& start) {
      pickerCaption = caption;
      pickerStart = start;
      return pickerAnswer;
    });
  }
  void TearDown() override {
    if (form) form->close();
    form.reset();
    SetMessageBoxHook(nullptr);
    TForm1::SetOpenFileHook(nullptr);
    TForm1::SetFolderPickerHook(nullptr);
    TForm1::SetReportHook(nullptr);
    TForm1::SetConfirmHook(nullptr);
    TBatchReportDialog::SetSavePickerHook(nullptr);
    for (const TSavedEnv& env : savedEnv) {
      if (env.set)
        qputenv(env.name, env.value);
      else
        qunsetenv(env.name);
    }
  }

  // Starts the session (after the test has placed a settings file, if any) and shows the window.
  void Open() {
    session = std::make_unique<TAppSession>(program.Path(), true);
    session->Start();
    // The window as it was before the preview pane, unless the test is about the pane.
    const Text view = ViewSettingsPathFor(session->SettingsPath);
    if (!withPreview && !IsFile(view)) {
      TViewSettings hidden;
      hidden.PreviewShown = false;
      ASSERT_TRUE(SaveViewSettings(view, hidden));
    }
    form = std::make_unique<TForm1>(*session);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    WaitIdle();
  }
  // Until no listing and no batch is under way and their results are shown.
  void WaitIdle() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Model().Listing() && !form->Model().BatchRunning(); }, 20000));
    QApplication::processEvents();
  }
  Text Folder(const std::string& name) const { return program.File(FromUtf8(name)); }
  Text Home() const { return PathFromNative(user.Native()); }
  std::string Native(const std::string& name) const { return program.NativeFile(name); }
  void MakeFolder(const std::string& name) const { ::mkdir(program.NativeFile(name).c_str(), 0755); }
  QStringList BoxTexts() const {
    QStringList texts;
    for (const TBox& b : boxes) texts << b.Text;
    return texts;
  }
  QString Status() const { return form->StatusBar1->text(); }

  struct TSavedEnv {
    const char* name;
    bool set;
    QByteArray value;
  };
  testkit::TTempDir program;
  testkit::TTempDir user;  // the user's home
  std::vector<TSavedEnv> savedEnv;
  std::unique_ptr<TAppSession> session;
  std::unique_ptr<TForm1> form;
  std::vector<TBox> boxes;
  std::deque<QMessageBox::StandardButton> answers;
  std::function<void(TBoxKind, const QString&)> onBox;
  QStringList reports;  // the summary of each report window shown
  std::function<void(TBatchReportDialog&)> onReport;
  bool withPreview = false;  // the pane shown as at a first start
  int confirms = 0;  // "変換の確認" windows shown
  std::function<void(TConvertConfirmDialog&)> onConfirm;
  std::vector<Text> opened;
  QString pickerCaption, pickerStart, pickerAnswer;
};

}  // namespace veltrano::gui::testing
