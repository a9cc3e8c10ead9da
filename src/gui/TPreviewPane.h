// The preview pane of the main window: the focus row's drawing fitted to the pane and, below
// it, the layer overview (the 16 groups, and the chosen group's 16 layers with their counts,
// names and the names converting would give them). The drawing is read by TPreviewModel's
// thread and drawn into an image on this pane's own thread; the window's thread only swaps
// finished images in and paints them.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <memory>

#include "desktop/PreviewModel.h"
#include "desktop/WorkQueue.h"
#include "gui/PreviewImage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSplitter;
class QTableWidget;

namespace veltrano::gui {

class TPreviewPane : public QWidget, public IPreviewView {
  Q_OBJECT

 public:
  explicit TPreviewPane(QWidget* parent = nullptr);
  ~TPreviewPane() override;

  TPreviewModel& Model() { return model_; }
  void SetDark(bool dark);
  bool Dark() const { return dark_; }
  // The image painted for the current drawing, size and highlight, once it is drawn.
  bool ImageReady() const { return !image_.isNull() && imageFor_ == Wanted(); }
  const QImage& Image() const { return image_; }
  // The text painted in place of a picture, empty while there is one.
  QString PaneText() const;

  QWidget* Picture;
  QComboBox* Background;
  QCheckBox* ShowHidden;  // "非表示も表示"
  QLabel* FileLabel;
  QSplitter* Split;
  QTableWidget *Groups, *Layers;

  // IPreviewView
  void PreviewChanged() override;
  void PostToWindowThread(std::function<void()> call) override;

 signals:
  void imageReady();

 private:
  struct TImageKey {
    const TPictureOfFile* File = nullptr;
    QSize Size;
    TPreviewLook Look;
    bool operator==(const TImageKey&) const = default;
  };
  friend class TPictureView;
  TImageKey Wanted() const;
  void RequestImage();
  void FillOverview();
  void PaintPicture(QPainter& painter);

  TPreviewModel model_;
  bool dark_ = false;  // the screen colours on the drawing's own background, else print colours on white
  QImage image_;
  TImageKey imageFor_;
  TImageKey requested_;
  // Kept while their keys name them, so that no later drawing gets their address.
  std::shared_ptr<const TPictureOfFile> imageFile_, requestedFile_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<std::atomic<bool>> stop_;
  TWorkQueue drawer_;  // last: its thread ends before the members its jobs use
};

}  // namespace veltrano::gui
