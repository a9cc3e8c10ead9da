#include "gui/TBatchReportDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/WindowFacts.h"
#include "gui/MessageBoxes.h"
#include "gui/QtText.h"

namespace veltrano::gui {

namespace {

// A function-local static, made at first use. An empty std::function tests as false, and that is
// how Save knows to open the real picker; setting an empty hook brings the picker back.
std::function<QString(const QString&, const QString&)>& SavePickerHook() {
  static std::function<QString(const QString&, const QString&)> hook;
  return hook;
}

QColor RowColour(TReportRowKind kind) {
  switch (kind) {
    case TReportRowKind::Failed: return QColor(0xB0, 0x00, 0x00);
    case TReportRowKind::NotReached: return QColor(0x80, 0x40, 0x00);
    case TReportRowKind::Warning: return QColor(0x90, 0x60, 0x00);
    // An invalid colour means "leave the cell alone": the constructor tests isValid() and
    // otherwise keeps the palette's text colour.
    default: return QColor();
  }
}

}  // namespace

void TBatchReportDialog::SetSavePickerHook(std::function<QString(const QString&, const QString&)> hook) {
  SavePickerHook() = std::move(hook);
}

TBatchReportDialog::TBatchReportDialog(const TBatchReport& report, QWidget* parent)
    : QDialog(parent), Model(report) {
  setObjectName(QStringLiteral("BatchReport"));
  setWindowTitle(Q(TTextId::ReportTitle));
  setSizeGripEnabled(true);
  auto* v = new QVBoxLayout(this);
  Summary = new QLabel(Shown(Model.Summary), this);
  Summary->setObjectName(QStringLiteral("Summary"));
  Summary->setTextFormat(Qt::PlainText);
  Summary->setWordWrap(true);
  Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  v->addWidget(Summary);

  List = new QTableWidget(static_cast<int>(Model.Rows.size()), 3, this);
  List->setObjectName(QStringLiteral("List"));
  List->setHorizontalHeaderLabels({Q(TTextId::ReportColumnFile), Q(TTextId::ReportColumnResult), Q(TTextId::ReportColumnDetail)});
  List->verticalHeader()->hide();
  List->verticalHeader()->setDefaultSectionSize(List->fontMetrics().height() + 6);
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List->setSelectionBehavior(QAbstractItemView::SelectRows);
  List->setWordWrap(false);
  List->horizontalHeader()->setStretchLastSection(true);
  // The model sorts (a header click takes its column, a second one reverses it); the table
  // only shows its rows.
  List->horizontalHeader()->setSectionsClickable(true);
  List->horizontalHeader()->setSortIndicatorShown(false);
  connect(List->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    Model.SortByClick(column);
    List->horizontalHeader()->setSortIndicatorShown(true);
    List->horizontalHeader()->setSortIndicator(column, Model.SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    ShowRows();
  });
  ShowRows();
  List->resizeColumnToContents(0);
  List->resizeColumnToContents(1);
  List->setColumnWidth(0, std::min(List->columnWidth(0) + 12, 260));
  List->setColumnWidth(1, List->columnWidth(1) + 12);
  v->addWidget(List, 1);

  auto* buttons = new QHBoxLayout;
  ButtonCopy = new QPushButton(Q(TTextId::ReportCopyButton), this);
  ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
  ButtonSave = new QPushButton(Q(TTextId::ReportSaveButton), this);
  ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setDefault(true);
  buttons->addWidget(ButtonCopy);
  buttons->addWidget(ButtonSave);
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  v->addLayout(buttons);
  connect(ButtonCopy, &QPushButton::clicked, this, &TBatchReportDialog::Copy);
  connect(ButtonSave, &QPushButton::clicked, this, &TBatchReportDialog::Save);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  FitToScreen();
}

void TBatchReportDialog::ShowRows() {
  for (int r = 0; r < static_cast<int>(Model.Rows.size()); ++r) {
    const TReportRow& row = Model.Rows[static_cast<std::size_t>(r)];
    const QString cells[] = {Shown(row.File), Q(row.Result), Shown(row.Detail)};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setToolTip(cells[c]);
      if (RowColour(row.Kind).isValid()) item->setForeground(RowColour(row.Kind));
      List->setItem(r, c, item);
    }
  }
}

void TBatchReportDialog::FitToScreen() {
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // As many rows as fit, up to 20; the list scrolls for the rest.
  const int rows = std::min<int>(static_cast<int>(Model.Rows.size()), 20);
  const int wanted = List->horizontalHeader()->height() + rows * List->verticalHeader()->defaultSectionSize() + 4;
  const int width = std::min(760, area.width() - 40);
  // What the window needs besides the list: summary, buttons, margins and spacing.
  const int other = sizeHint().height() - List->sizeHint().height();
  // The work area has the last word, even over the minimum of 240. With other = 100, a header of
  // 24 and rows of 22, three rows want 94, and 194 is raised to 240; thirty rows count as twenty,
  // want 468, and 568 is cut to 540 on an area 600 high.
  const int height = std::min(std::max(other + wanted, 240), area.height() - 60);
  setMaximumSize(area.size());
  resize(width, height);
  const QRect around = parentWidget() ? parentWidget()->geometry() : area;
  // Right and bottom are one past the last pixel, unlike QRect::right() and bottom(), which lie
  // one less.
  const auto rect = [](const QRect& r) { return TScreenRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; };
  const TScreenRect placed = PlaceDialog(width, height, rect(around), rect(area));
  move(placed.Left, placed.Top);
}

void TBatchReportDialog::Copy() { QGuiApplication::clipboard()->setText(Q(Model.AsText())); }

void TBatchReportDialog::Save() {
  const QString caption = Q(TTextId::ReportSaveTitle);
  const QString start = QDir::home().filePath(Q(TTextId::ReportDefaultName));
  const QString path = SavePickerHook() ? SavePickerHook()(caption, start)
                                        : QFileDialog::getSaveFileName(this, caption, start, Q(TTextId::ReportSaveFilter));
  // An empty path is a cancelled picker: nothing is written and no message appears.
  if (path.isEmpty()) return;
  if (!Model.SaveAs(T(path)))
    ShowErrorMessage(this, Q(ProgramText(TTextId::ReportSaveFailed, TLanguage::Japanese, {T(path)})));
}

}  // namespace veltrano::gui
