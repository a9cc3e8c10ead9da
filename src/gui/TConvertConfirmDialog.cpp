#include "gui/TConvertConfirmDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <memory>

#include "desktop/WindowFacts.h"
#include "gui/QtText.h"

namespace veltrano::gui {

namespace {

const QColor kNewName(0x00, 0x40, 0xD0);
const QColor kWarning(0x90, 0x60, 0x00);
const QColor kFailure(0xB0, 0x00, 0x00);

}  // namespace

TConvertConfirmDialog::TConvertConfirmDialog(const Text& referenceFolder, const Text& destFolder,
                                             std::vector<TBatchItem> items, const TConvertSettings& settings,
                                             const TNamePlan& plan, const Text& workFolder, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ConvertConfirm"));
  setWindowTitle(Q(TTextId::ConfirmTitle));
  setSizeGripEnabled(true);
  auto* v = new QVBoxLayout(this);
  Summary = new QLabel(Q(TTextId::ConfirmPreparing), this);
  Summary->setObjectName(QStringLiteral("Summary"));
  Summary->setTextFormat(Qt::PlainText);
  Summary->setWordWrap(true);
  v->addWidget(Summary);
  List = new QTableWidget(0, 4, this);
  List->setObjectName(QStringLiteral("List"));
  List->setHorizontalHeaderLabels({Q(TTextId::ConfirmColumnFile), Q(TTextId::ConfirmColumnName),
                                   Q(TTextId::ConfirmColumnOld), Q(TTextId::ConfirmColumnNew)});
  List->verticalHeader()->hide();
  List->verticalHeader()->setDefaultSectionSize(List->fontMetrics().height() + 6);
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List->setSelectionBehavior(QAbstractItemView::SelectRows);
  List->setWordWrap(false);
  List->horizontalHeader()->setStretchLastSection(true);
  v->addWidget(List, 1);
  auto* buttons = new QHBoxLayout;
  ButtonConvert = new QPushButton(Q(TTextId::ConfirmConvertButton), this);
  ButtonConvert->setObjectName(QStringLiteral("ButtonConvert"));
  ButtonConvert->setEnabled(false);  // until the list shows what it would do
  ButtonCancel = new QPushButton(Q(TTextId::ConfirmCancelButton), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  buttons->addStretch(1);
  buttons->addWidget(ButtonConvert);
  buttons->addWidget(ButtonCancel);
  v->addLayout(buttons);
  connect(ButtonConvert, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Enter cancels while the dry run is going on; Show hands the default over to Convert.
  ButtonCancel->setDefault(true);
  FitToScreen();

  // The dry run reads every drawing: off the window's thread.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // Shared ownership: the member lets the destructor raise the flag, and the job's own copy keeps
  // the flag alive for as long as the job exists.
  stop_ = stop;
  // Everything but the window is captured by value, since the job may run after the constructor
  // has returned and the caller's references have ended. The plan passed by address below is the
  // job's copy, not the caller's.
  worker_.Post([this, stop, referenceFolder, destFolder, items = std::move(items), settings, plan, workFolder] {
    auto model = std::make_shared<TConvertConfirmModel>();
    model->Prepare({referenceFolder}, destFolder, items, settings, workFolder, &plan, stop.get());
    // A run that was called off may have an incomplete model, so it is dropped and Show is not
    // queued.
    if (stop->load()) return;
    // Widgets may be touched in the window's thread only, so the call is queued there. The lambda
    // shares the model and keeps it alive until then; if the window is destroyed first, Qt
    // discards the queued call.
    QMetaObject::invokeMethod(this, [this, model] { Show(*model); }, Qt::QueuedConnection);
  });
}

TConvertConfirmDialog::~TConvertConfirmDialog() {
  // The flag goes up before the queue is stopped, so that a Prepare still running can notice it.
  stop_->store(true);
  worker_.Stop();
}

void TConvertConfirmDialog::Show(const TConvertConfirmModel& model) {
  model_ = model;
  drawings_ = 0;
  for (const TFileReport& f : model_.DryRun().Files)
    if (f.Outcome != TFileOutcome::Unsupported) ++drawings_;
  Summary->setText(Q(model_.SummaryText()));
  const std::vector<TConfirmLine> lines = model_.Lines();
  List->setRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    const TConfirmLine& line = lines[static_cast<std::size_t>(r)];
    QString cells[4];
    QColor colour;
    switch (line.Kind) {
      case TConfirmLine::TKind::File:
        cells[0] = Shown(line.FileName);
        cells[3] = Shown(line.Replaces);
        break;
      case TConfirmLine::TKind::Failure:
        cells[0] = Shown(line.FileName);
        cells[3] = Shown(line.Message);
        colour = kFailure;
        break;
      case TConfirmLine::TKind::Change:
        cells[1] = Shown(line.Label);
        cells[2] = Shown(line.Old);
        cells[3] = Shown(line.New);
        colour = kNewName;
        break;
      case TConfirmLine::TKind::Warning:
        cells[1] = Shown(line.Label);
        cells[3] = Shown(line.Message);
        colour = kWarning;
        break;
    }
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (!cells[c].isEmpty()) item->setToolTip(cells[c]);
      if (c == 0) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
      }
      if (c == 3 && colour.isValid()) item->setForeground(colour);
      List->setItem(r, c, item);
    }
  }
  List->resizeColumnsToContents();
  for (int c = 0; c < 3; ++c) List->setColumnWidth(c, std::min(List->columnWidth(c) + 12, 220));
  ready_ = true;
  ButtonConvert->setEnabled(true);
  ButtonConvert->setDefault(true);
  ButtonConvert->setFocus();
  emit ready();
}

void TConvertConfirmDialog::FitToScreen() {
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // A margin is kept on small screens: an area of 700 by 500 gives 660 by 440, one of 1024 by 768
  // the full 720 by 480.
  const int width = std::min(720, area.width() - 40), height = std::min(480, area.height() - 60);
  setMaximumSize(area.size());
  resize(width, height);
  const QRect around = parentWidget() ? parentWidget()->geometry() : area;
  const auto rect = [](const QRect& r) { return TScreenRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; };
  const TScreenRect placed = PlaceDialog(width, height, rect(around), rect(area));
  move(placed.Left, placed.Top);
}

}  // namespace veltrano::gui
