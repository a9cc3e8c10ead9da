/*
 * Shows a drawing's picture above two tables, its groups and the chosen group's layers. Clicks and
 * switches go to model_, and PreviewChanged refreshes the label, tables and picture from it. The
 * picture is drawn in a job of drawer_ and handed back through the window's event queue, so
 * painting uses only a finished image. RequestImage, stop_ and generation_ together drop results
 * that a newer request has replaced.
 */
#include "gui/TPreviewPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/QtText.h"
#include "util/FileUtils.h"

namespace veltrano::gui {

// The picture itself: paints the pane's finished image, or its state's text.
class TPictureView : public QWidget {
 public:
  // The pane owns this widget, through the splitter later on, so the reference stays valid as long
  // as the widget can paint.
  explicit TPictureView(TPreviewPane& pane) : QWidget(&pane), pane_(pane) {
    setObjectName(QStringLiteral("Picture"));
    setMinimumSize(120, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    pane_.PaintPicture(painter);
  }
  // Asks for an image at the new size; until it arrives PaintPicture scales the old one.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    pane_.RequestImage();
  }

 private:
  TPreviewPane& pane_;
};

namespace {

const QColor kNewNameColour(0x00, 0x40, 0xD0);
const QColor kErasedColour(0x90, 0x60, 0x00);
const QColor kHighlightRow(0xFF, 0xE6, 0x8C);
const QColor kEmptyRow(0x90, 0x90, 0x90);

// The width the number, the count and the state leave goes to the names, the larger part to
// the new name, which is what the overview is read for.
class TNameColumns : public QObject {
 public:
  // Made a child of the table and so deleted with it. It watches the viewport rather than the
  // table, because the viewport's width already leaves out a vertical scroll bar.
  explicit TNameColumns(QTableWidget* table) : QObject(table), table_(table) { table->viewport()->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      int room = table_->viewport()->width();
      // What remains after the three fixed columns is split 2 to 3. With 101 pixels left, column 1
      // gets 40 and column 2 gets 61: taking the rest by subtraction loses no pixel to rounding. A
      // pane too narrow gives 0, not a negative width.
      for (int c : {0, 3, 4}) room -= table_->columnWidth(c);
      room = std::max(room, 0);
      table_->setColumnWidth(1, room * 2 / 5);
      table_->setColumnWidth(2, room - room * 2 / 5);
    }
    // The event is only observed; returning true would keep the viewport from handling its own
    // resize.
    return false;
  }

 private:
  QTableWidget* table_;
};

QTableWidget* OverviewTable(const QString& name, QWidget* parent) {
  auto* table = new QTableWidget(0, 5, parent);
  table->setObjectName(name);
  table->setHorizontalHeaderLabels({Q(TTextId::OverviewColumnNumber), Q(TTextId::OverviewColumnName),
                                    Q(TTextId::OverviewColumnNewName), Q(TTextId::OverviewColumnCount),
                                    Q(TTextId::OverviewColumnState)});
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  table->setWordWrap(false);
  // The names share the width the pane has (TNameColumns); the number, the count and the
  // state keep theirs.
  QHeaderView* header = table->horizontalHeader();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Fixed);
  new TNameColumns(table);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const QFontMetrics metrics = table->fontMetrics();
  // These fixed widths fit the widest content or the heading, whichever is larger. TNameColumns
  // subtracts them when the viewport is resized, so a later change of theirs wouldn't move the
  // name columns until the next resize.
  table->setColumnWidth(0, std::max(metrics.horizontalAdvance(QStringLiteral("F-F")), metrics.horizontalAdvance(Q(TTextId::OverviewColumnNumber))) + 14);
  table->setColumnWidth(3, std::max(metrics.horizontalAdvance(QStringLiteral("（空）")), metrics.horizontalAdvance(Q(TTextId::OverviewColumnCount))) + 14);
  // The state as a mark, the word in its tooltip: the names need the width more.
  int state = metrics.horizontalAdvance(Q(TTextId::OverviewColumnState));
  for (int value = 0; value < 4; ++value) state = std::max(state, metrics.horizontalAdvance(Shown(LayerStateMark(value))));
  table->setColumnWidth(4, state + 14);
  return table;
}

QString Hex(int digit) { return QString(QChar("0123456789ABCDEF"[digit & 15])); }

// Refills the whole table; each setItem replaces and deletes the old cell. The highlighted and
// bold arguments are compared with row.Index, not the table row, and -1 stands for none.
void FillRows(QTableWidget* table, const std::vector<TOverviewRow>& rows, bool layers, int highlighted, int bold) {
  table->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const TOverviewRow& row = rows[static_cast<std::size_t>(r)];
    // A layer's index counts through all groups, sixteen each: 37 is shown as "2-5". A group's
    // index is a single digit.
    const QString number = layers ? Hex(row.Index / 16) + "-" + Hex(row.Index % 16) : Hex(row.Index);
    const QString count = row.Empty() ? Q(TTextId::PreviewEmptyLayer) : QString::number(row.Count);
    const QString cells[] = {number, Shown(row.Name), Shown(row.NewCell()), count, Shown(LayerStateMark(row.State))};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == 4) item->setTextAlignment(Qt::AlignCenter);
      if (!cells[c].isEmpty()) item->setToolTip(c == 4 ? Shown(LayerStateText(row.State)) : cells[c]);
      if (row.Empty() || !row.Shown) item->setForeground(kEmptyRow);
      // Comes after the grey for empty or hidden rows on purpose: the new name keeps its own
      // colour even there.
      if (c == 2) item->setForeground(row.Erased ? kErasedColour : kNewNameColour);
      if (row.Index == highlighted) item->setBackground(kHighlightRow);
      if (row.Index == bold) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
      }
      table->setItem(r, c, item);
    }
  }
}

}  // namespace

TPreviewPane::TPreviewPane(QWidget* parent) : QWidget(parent), model_(*this) {
  setObjectName(QStringLiteral("PreviewPane"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(4, 4, 4, 0);
  FileLabel = new QLabel(this);
  FileLabel->setObjectName(QStringLiteral("FileLabel"));
  FileLabel->setTextFormat(Qt::PlainText);
  FileLabel->setMinimumWidth(20);
  FileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Background = new QComboBox(this);
  Background->setObjectName(QStringLiteral("Background"));
  Background->addItem(Q(TTextId::PreviewDarkBackground));
  Background->addItem(Q(TTextId::PreviewLightBackground));
  ShowHidden = new QCheckBox(Q(TTextId::PreviewShowHidden), this);
  ShowHidden->setObjectName(QStringLiteral("ShowHidden"));
  top->addWidget(FileLabel, 1);
  top->addWidget(Background);
  v->addLayout(top);
  // On a row of its own, so that the pane needs no more width than before.
  auto* second = new QHBoxLayout;
  second->setContentsMargins(4, 0, 4, 0);
  second->addWidget(ShowHidden);
  second->addStretch(1);
  v->addLayout(second);

  Split = new QSplitter(Qt::Vertical, this);
  Split->setObjectName(QStringLiteral("PreviewSplit"));
  Split->setChildrenCollapsible(false);
  Picture = new TPictureView(*this);
  Split->addWidget(Picture);
  // The overview under the picture: the groups, then the chosen group's layers, each
  // list as wide as the pane so that the names can be read.
  Groups = OverviewTable(QStringLiteral("Groups"), Split);
  Layers = OverviewTable(QStringLiteral("Layers"), Split);
  Split->addWidget(Groups);
  Split->addWidget(Layers);
  Split->setStretchFactor(0, 4);
  Split->setStretchFactor(1, 3);
  Split->setStretchFactor(2, 3);
  Split->setSizes({400, 300, 300});  // scaled to the height the pane gets
  v->addWidget(Split, 1);

  // Item 0 is the dark background. SetDark sets the index itself, which doesn't emit activated, so
  // it can also be called from code without a loop.
  connect(Background, &QComboBox::activated, this, [this](int index) { SetDark(index == 0); });
  connect(ShowHidden, &QCheckBox::toggled, this, [this](bool on) { model_.SetShowHidden(on); });
  connect(Groups, &QTableWidget::cellClicked, this, [this](int row, int) { model_.ClickGroup(row); });
  connect(Layers, &QTableWidget::cellClicked, this, [this](int row, int) {
    // The table holds only the chosen group's layers, so the row is turned into an index over all
    // groups: row 5 of group 2 becomes 37.
    model_.ClickLayer(model_.ChosenGroup() * 16 + row);
  });
}

// Jobs hold a pointer to this pane, so the drawer is stopped before the members go. The flag is
// raised first so that a drawing under way can end early instead of being finished for nothing.
TPreviewPane::~TPreviewPane() {
  if (stop_) stop_->store(true);
  drawer_.Stop();
}

void TPreviewPane::SetDark(bool dark) {
  dark_ = dark;
  Background->setCurrentIndex(dark ? 0 : 1);
  RequestImage();
  Picture->update();
}

QString TPreviewPane::PaneText() const { return Q(model_.StateText()); }

// The update at the end is needed even when RequestImage has nothing to do, since the notice or
// the state text may have changed.
void TPreviewPane::PreviewChanged() {
  const Text& path = model_.Path();
  // Cuts the folder off by its length, leaving the file name.
  FileLabel->setText(Shown(path.substr(FolderOf(path).size())));
  FillOverview();
  RequestImage();
  Picture->update();
}

// The call is always queued and runs in the thread the pane belongs to. With the pane as context,
// Qt discards calls still waiting when it is destroyed.
void TPreviewPane::PostToWindowThread(std::function<void()> call) {
  QMetaObject::invokeMethod(this, [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

void TPreviewPane::FillOverview() {
  const int group = model_.HighlightedGroup(), layer = model_.HighlightedLayer();
  // The chosen group is bold only while there is a picture.
  FillRows(Groups, model_.GroupRows(), false, group, model_.Picture() ? model_.ChosenGroup() : -1);
  FillRows(Layers, model_.LayerRows(), true, layer, -1);
}

// Names everything an image depends on: the file by its address, the size and the look. A view of
// 400 by 300 at a ratio of 1.5 asks for 600 by 450 pixels.
TPreviewPane::TImageKey TPreviewPane::Wanted() const {
  // In device pixels, so that a screen of high density gets sharp lines.
  return {model_.File().get(), Picture->size() * Picture->devicePixelRatio(), model_.Look(dark_)};
}

void TPreviewPane::RequestImage() {
  const TImageKey key = Wanted();
  // Without a file there is nothing to draw, and an image already finished or already asked for
  // isn't drawn again.
  if (!key.File || key == imageFor_ || key == requested_) return;
  if (stop_) stop_->store(true);  // the image under way is for a focus, size or look gone by
  auto stop = std::make_shared<std::atomic<bool>>(false);
  stop_ = stop;
  requested_ = key;
  // Keys compare files by address. Holding the file here, and in imageFile_ for the finished
  // image, keeps that address from being reused by another file that would then seem already
  // drawn.
  requestedFile_ = model_.File();
  const std::uint64_t generation = ++generation_;
  drawer_.Post([this, stop, generation, key, file = requestedFile_] {
    // A job still waiting when it was replaced ends here without drawing. The same flag goes into
    // DrawPreviewImage and is tested again afterwards.
    if (stop->load()) return;
    QImage image = DrawPreviewImage(file->Picture, key.Size, key.Look, stop.get());
    if (stop->load() || image.isNull()) return;
    PostToWindowThread([this, generation, key, file, image = std::move(image)] {
      // A newer request may come after the image was queued but before this runs; the flag test in
      // the job is past by then, so the number decides. Both are compared in the window's thread.
      if (generation != generation_) return;
      image_ = image;
      imageFor_ = key;
      imageFile_ = file;
      Picture->update();
      emit imageReady();
    });
  });
}

// Without a file only the state's text is shown. With one, the image is used only if it belongs to
// that file, so after a change of drawing the plain background shows until the new image is ready.
void TPreviewPane::PaintPicture(QPainter& painter) {
  const QRect area = Picture->rect();
  painter.fillRect(area, PreviewBackgroundColour(model_.Look(dark_)));
  const TPictureOfFile* file = model_.File().get();
  if (!file) {
    painter.setPen(dark_ ? QColor(0xC0, 0xC0, 0xC0) : QColor(0x40, 0x40, 0x40));
    painter.drawText(area.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, PaneText());
    return;
  }
  // The image of this drawing, stretched while the one of the new size or look is drawn.
  if (!image_.isNull() && imageFor_.File == file) painter.drawImage(area, image_);
  // Over the picture, on a plate of its own so that no line of the drawing hides it.
  const QString notice = Shown(model_.NoticeText());
  if (!notice.isEmpty()) {
    const QFontMetrics metrics = painter.fontMetrics();
    // The bounding rectangle is placed relative to the text's baseline, so only its size counts;
    // the plate is then moved to the corner.
    QRect plate = metrics.boundingRect(notice).adjusted(-6, -3, 6, 3);
    plate.moveTopLeft(area.topLeft() + QPoint(6, 6));
    painter.fillRect(plate, QColor(0xFF, 0xF0, 0xB0));
    painter.setPen(QColor(0xB0, 0x20, 0x00));
    // An outline one pixel wide reaches one pixel past the rectangle at the right and bottom, so
    // it is shrunk to stay on the plate.
    painter.drawRect(plate.adjusted(0, 0, -1, -1));
    painter.drawText(plate, Qt::AlignCenter, notice);
  }
}

}  // namespace veltrano::gui
