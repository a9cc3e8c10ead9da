// "変換の確認": before a batch, the names each selected drawing would change and the warnings,
// from the batch's own dry run (run on a thread of its own while the window is open). "変換"
// accepts, "キャンセル" rejects; nothing is written either way. Resizable, never larger than
// the screen's work area.
#pragma once

#include <QDialog>
#include <atomic>
#include <memory>
#include <vector>

#include "desktop/ConvertConfirmModel.h"
#include "desktop/WorkQueue.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace veltrano::gui {

class TConvertConfirmDialog : public QDialog {
  Q_OBJECT

 public:
  TConvertConfirmDialog(const Text& referenceFolder, const Text& destFolder, std::vector<TBatchItem> items,
                        const TConvertSettings& settings, const TNamePlan& plan, const Text& workFolder,
                        QWidget* parent = nullptr);
  ~TConvertConfirmDialog() override;

  bool Ready() const { return ready_; }  // the dry run has ended and its lines are shown
  const TConvertConfirmModel& Model() const { return model_; }

  QLabel* Summary;
  QTableWidget* List;
  QPushButton *ButtonConvert, *ButtonCancel;

 signals:
  void ready();

 private:
  void Show(const TConvertConfirmModel& model);
  void FitToScreen();

  TConvertConfirmModel model_;
  bool ready_ = false;
  std::shared_ptr<std::atomic<bool>> stop_;
  TWorkQueue worker_;  // last: its thread ends before the members its job uses
};

}  // namespace veltrano::gui
