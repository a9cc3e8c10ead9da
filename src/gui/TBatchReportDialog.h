// The report at the end of a batch: the summary, the files with their result and reason and
// the warnings in a list that scrolls, and Copy, Save and OK. Sized to its rows, never past
// the screen's work area, so OK is always in reach.
#pragma once

#include <QDialog>
#include <functional>

#include "desktop/BatchReportModel.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace veltrano::gui {

class TBatchReportDialog : public QDialog {
  Q_OBJECT

 public:
  TBatchReportDialog(const TBatchReport& report, QWidget* parent = nullptr);

  // For tests and the screenshots: the file chosen for Save (empty: cancelled).
  static void SetSavePickerHook(std::function<QString(const QString& caption, const QString& start)> hook);

  void Copy();
  void Save();

  TBatchReportModel Model;
  QLabel* Summary;
  QTableWidget* List;
  QPushButton *ButtonCopy, *ButtonSave, *ButtonOK;

 private:
  void ShowRows();
  void FitToScreen();
};

}  // namespace veltrano::gui
