/*
 * Builds the main window and runs it as a view over TForm1Model: widget signals become calls into
 * the model, and the model answers through the IForm1View overrides, which update the widgets.
 * Construction depends on its order: the model, the widgets that show its rows, the signal
 * connections, then the saved state. Changes of rows reach the table in pairs, one call before and
 * one after. The flags ownSelection_, shown_ and closed_ mark the window's own selection changes,
 * the first layout and a finished shutdown. Closing stops the timer and the model before the
 * window's state is read and handed to the session.
 */
#include "gui/TForm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "text/ProgramTexts.h"
#include "gui/FileTableModel.h"
#include "gui/MessageBoxes.h"
#include "gui/QtText.h"
#include "gui/TBatchReportDialog.h"
#include "gui/TConvertConfirmDialog.h"
#include "gui/TPreviewPane.h"
#include "gui/TForm2.h"
#include "names/NameSets.h"
#include "gui/TplExplorerFolderTree.h"
#include "util/FileUtils.h"
#include "desktop/WindowFacts.h"
#include "util/fOpen.h"

namespace veltrano::gui {

namespace {

// The hooks live in function statics, so one hook serves every window of the process. An empty
// std::function tests false, and the caller then takes its normal way; setting an empty hook
// brings that way back.
std::function<void(const Text&)>& OpenHook() {
  static std::function<void(const Text&)> hook;
  return hook;
}

std::function<void(TBatchReportDialog&)>& ReportHook() {
  static std::function<void(TBatchReportDialog&)> hook;
  return hook;
}

std::function<void(TConvertConfirmDialog&)>& ConfirmHook() {
  static std::function<void(TConvertConfirmDialog&)> hook;
  return hook;
}

std::function<QString(const QString&, const QString&)>& PickerHook() {
  static std::function<QString(const QString&, const QString&)> hook;
  return hook;
}


}  // namespace

// The work areas of the screens, for placing a window.
static std::vector<TScreenRect> ScreenWorkAreas() {
  std::vector<TScreenRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    // Left plus width, not right(): QRect::right() is left + width - 1. A work area at 0 with
    // width 1920 gives 1920 here, so a rectangle's width is plainly its right edge minus its left.
    const QRect r = screen->availableGeometry();
    areas.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  }
  return areas;
}

// Converts to edge coordinates and back, so the caller gets a QRect whose position and size may
// both differ from what it passed in.
static QRect Placed(const QRect& window) {
  const TScreenRect r = PlaceOnScreens({window.left(), window.top(), window.left() + window.width(),
                                       window.top() + window.height()}, ScreenWorkAreas());
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

void TForm1::SetOpenFileHook(std::function<void(const Text&)> hook) { OpenHook() = std::move(hook); }

void TForm1::SetReportHook(std::function<void(TBatchReportDialog&)> hook) { ReportHook() = std::move(hook); }

void TForm1::SetConfirmHook(std::function<void(TConvertConfirmDialog&)> hook) { ConfirmHook() = std::move(hook); }

void TForm1::SetFolderPickerHook(std::function<QString(const QString&, const QString&)> hook) {
  PickerHook() = std::move(hook);
}

// The model comes first because BuildFileList hands its rows to the table. WireSignals needs all
// widgets to exist, and RestoreState comes last because it sets them and starts the model, which
// may call back into this view.
TForm1::TForm1(TAppSession& session, QWidget* parent) : QMainWindow(parent), session_(session) {
  setObjectName(QStringLiteral("Form1"));
  // Both document pointers are dereferenced on the next line, so they have to be created by then.
  // The session is held by reference and must outlive the window.
  if (!session_.Documents) session_.CreateDocuments();
  model_ = std::make_unique<TForm1Model>(*this, *session_.ProbeDocuments, *session_.Documents, session_.WorkFolder);
  setWindowTitle(Q(MainWindowTitle()));

  setCentralWidget(BuildCentral());
  BuildStatusBar();
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(false);
  Form2 = new TForm2(this);
  WireSignals();
  RestoreState();
}

// Label1 over the tree and the panels beside it, and the preview pane at the right.
QWidget* TForm1::BuildCentral() {
  auto* central = new QWidget(this);
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  Label1 = new QLabel(central);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAutoFillBackground(true);
  QPalette white = Label1->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  Label1->setPalette(white);
  Label1->setMinimumHeight(std::max(16, Label1->fontMetrics().height() + 2));
  Label1->setTextFormat(Qt::PlainText);
  v->addWidget(Label1);

  Splitter1 = new QSplitter(Qt::Horizontal, central);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  Panel1 = new QWidget(Splitter1);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* p1 = new QVBoxLayout(Panel1);
  p1->setContentsMargins(0, 0, 0, 0);
  plExplorerFolderTree1 = new TplExplorerFolderTree(Panel1);
  p1->addWidget(plExplorerFolderTree1);

  Panel2 = new QWidget(Splitter1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* p2 = new QVBoxLayout(Panel2);
  p2->setContentsMargins(0, 0, 0, 0);
  p2->setSpacing(0);
  // Panel3 and ListView1 take Panel2 as their parent, so both builders have to run after Panel2 is
  // created.
  p2->addWidget(BuildCommandPanel());
  p2->addWidget(BuildFileList(), 1);
  // Fixes the order in the splitter: index 0 is the tree, index 1 the commands and the list. The
  // stretch factor below and each setSizes call with the panel width first rely on it.
  Splitter1->addWidget(Panel1);
  Splitter1->addWidget(Panel2);
  Splitter1->setStretchFactor(1, 1);
  SplitterPreview = new QSplitter(Qt::Horizontal, central);
  SplitterPreview->setObjectName(QStringLiteral("SplitterPreview"));
  SplitterPreview->setChildrenCollapsible(false);
  SplitterPreview->addWidget(Splitter1);
  Preview = new TPreviewPane(SplitterPreview);
  SplitterPreview->addWidget(Preview);
  // Extra width goes to the tree and list; the preview pane keeps its own width when the window is
  // resized.
  SplitterPreview->setStretchFactor(0, 1);
  SplitterPreview->setStretchFactor(1, 0);
  v->addWidget(SplitterPreview, 1);
  return central;
}

// Panel3: the filter, the destination, the settings and the convert and exit buttons.
QWidget* TForm1::BuildCommandPanel() {
  Panel3 = new QWidget(Panel2);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setMinimumHeight(80);
  auto* grid = new QGridLayout(Panel3);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  Label2 = new QLabel(Q(TTextId::FilterLabel), Panel3);
  Label2->setObjectName(QStringLiteral("Label2"));
  ComboBox1 = new QComboBox(Panel3);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  for (const Text& entry : FileFilterTexts()) ComboBox1->addItem(Q(entry));
  // The closed box may be narrower than its longest entry; the open list shows them whole.
  ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBox1->setMinimumContentsLength(6);
  // Has to follow the addItem loop, since the size hint is measured from the entries present at
  // this moment.
  ComboBox1->view()->setMinimumWidth(ComboBox1->view()->sizeHintForColumn(0) + 24);
  Button1 = new QPushButton(Q(TTextId::DestinationButton), Panel3);
  Button1->setObjectName(QStringLiteral("Button1"));
  Edit1 = new QLineEdit(Panel3);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  // The field only displays the destination. The path itself is model_->Edit1, and Button1Click is
  // where the user changes it.
  Edit1->setFocusPolicy(Qt::NoFocus);
  Button2 = new QPushButton(Q(TTextId::SettingsButton), Panel3);
  Button2->setObjectName(QStringLiteral("Button2"));
  Label3 = new QLabel(Q(TTextId::TargetNote1), Panel3);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label4 = new QLabel(Q(TTextId::TargetNote2), Panel3);
  Label4->setObjectName(QStringLiteral("Label4"));
  ButtonT = new QPushButton(Q(TTextId::ConvertButton), Panel3);
  ButtonT->setObjectName(QStringLiteral("ButtonT"));
  // A push button has a fixed height by default; the expanding policy lets it fill the two grid
  // rows it spans below.
  ButtonT->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  ButtonX = new QPushButton(Q(TTextId::ExitButton), Panel3);
  ButtonX->setObjectName(QStringLiteral("ButtonX"));
  grid->addWidget(Label2, 0, 0);
  grid->addWidget(ComboBox1, 0, 1);
  grid->addWidget(Button1, 1, 0);
  grid->addWidget(Edit1, 2, 0, 1, 2);
  grid->addWidget(Button2, 0, 2);
  grid->addWidget(Label3, 1, 2);
  grid->addWidget(Label4, 2, 2);
  grid->addWidget(ButtonT, 0, 3, 2, 1);
  grid->addWidget(ButtonX, 2, 3);
  grid->setColumnStretch(1, 1);
  return Panel3;
}

QTableView* TForm1::BuildFileList() {
  ListView1 = new QTableView(Panel2);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  // Setting the table's model also gives the view a new selection model, so the connections to
  // selectionModel() in WireSignals must be made after this.
  table_ = new TFileTableModel(model_->Rows, this);
  ListView1->setModel(table_);
  ListView1->setShowGrid(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setSortingEnabled(false);  // rows are sorted by the model's own comparison
  ListView1->setWordWrap(false);
  ListView1->verticalHeader()->hide();
  ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 6);
  ListView1->horizontalHeader()->setSectionsClickable(true);
  ListView1->horizontalHeader()->setHighlightSections(false);
  ListView1->horizontalHeader()->setStretchLastSection(false);
  return ListView1;
}

// The status text, and the progress, cancel and preview buttons at its right.
void TForm1::BuildStatusBar() {
  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setTextFormat(Qt::PlainText);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setMaximumWidth(160);
  // Shows the count in files, not percent: file 3 of 12 reads "3 / 12".
  ProgressBar1->setFormat(QStringLiteral("%v / %m"));
  ButtonCancel = new QPushButton(Q(TTextId::CancelBatchButton), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  statusBar()->addWidget(StatusBar1, 1);
  statusBar()->addPermanentWidget(ProgressBar1);
  statusBar()->addPermanentWidget(ButtonCancel);
  ButtonPreview = new QPushButton(Q(TTextId::PreviewToggleButton), this);
  ButtonPreview->setObjectName(QStringLiteral("ButtonPreview"));
  ButtonPreview->setCheckable(true);
  statusBar()->addPermanentWidget(ButtonPreview);
  // Both stay hidden until SetBatchControls shows them.
  ProgressBar1->hide();
  ButtonCancel->hide();
}

void TForm1::WireSignals() {
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  // F5 anywhere in the window: the tree's chosen folder and the file list read again.
  auto* refresh = new QShortcut(QKeySequence::Refresh, this);
  connect(refresh, &QShortcut::activated, this, [this] {
    plExplorerFolderTree1->RefreshSelected();
    model_->RefreshListing();
  });
  // The activated signal comes from a user's choice alone, so setCurrentIndex in RestoreState does
  // not reach ComboBox1Select.
  connect(ComboBox1, &QComboBox::activated, this, [this](int index) { model_->ComboBox1Select(index); });
  connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    model_->ListView1ColumnClick(column);
  });
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm1::SelectionChanged);
  // The filter sees Ctrl+A before the table does, which lets eventFilter replace the table's own
  // handling.
  ListView1->installEventFilter(this);
  connect(ListView1, &QTableView::doubleClicked, this, [this] { model_->ListView1DblClick(Selection()); });
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(ButtonT, &QPushButton::clicked, this, &TForm1::ButtonTClick);
  connect(ButtonX, &QPushButton::clicked, this, &QWidget::close);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { model_->CancelBatch(); });
  // The toggled signal also fires when code calls setChecked, so RestoreState reaches ShowPreview
  // through it.
  connect(ButtonPreview, &QPushButton::toggled, this, &TForm1::ShowPreview);
  connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TForm1::FocusPreview);
}

// Start-up: the saved state (home at a first start), the list, the tree at the reference
// folder, the timer.
void TForm1::RestoreState() {
  const TWindowState& state = session_.Window;
  const TRestoredWindow restored = RestoreWindow(state);
  // The pane's own settings, apart from the settings file. A shown pane widens the window
  // by its width: the rest keeps the size the settings file gives it.
  viewSettings_ = LoadViewSettings(ViewSettingsPathFor(session_.SettingsPath));
  // With a saved width of 1000, a pane of 300 and a handle of 5 the window opens at 1305.
  // CurrentState takes the same amount off again, so the saved width does not grow from run to
  // run.
  const int paneExtra = viewSettings_.PreviewShown ? viewSettings_.PreviewWidth + SplitterPreview->handleWidth() : 0;
  const QRect placed = Placed(QRect(restored.Left, restored.Top, restored.Width + paneExtra, restored.Height));
  move(placed.topLeft());
  resize(placed.size());
  const int panel = ClampPanelWidth(restored.PanelWidth, width());
  Splitter1->setSizes({panel, width() - panel});
  for (int c = 0; c < kFileColumnCount; ++c) ListView1->setColumnWidth(c, restored.ColumnWidths[static_cast<std::size_t>(c)]);
  // "設定" holds "一致" or a count: as wide as its caption needs.
  ListView1->setColumnWidth(ColCheck, ListView1->horizontalHeader()->fontMetrics().horizontalAdvance(Q(TTextId::CheckColumn)) + 28);
  dialogLeft_ = state.DialogLeft;
  dialogTop_ = state.DialogTop;
  Edit1->setText(Shown(state.DestFolder));
  ComboBox1->setCurrentIndex(restored.FilterIndex);
  Preview->SetDark(viewSettings_.PreviewDark);
  // A change to checked runs ShowPreview, which leaves the window's size alone while shown_ is
  // false, because paneExtra is already in it. An unchanged button emits nothing, so setVisible
  // below settles the hidden case.
  ButtonPreview->setChecked(viewSettings_.PreviewShown);
  Preview->setVisible(viewSettings_.PreviewShown);
  plExplorerFolderTree1->SetRootFolder(Text());
  // Comes before FormShow, so that the model already holds the settings and the name plan when it
  // takes over the saved state.
  ApplyNamePlan();
  model_->FormShow(state, FirstStartFolder(plExplorerFolderTree1->Places()));
  // Reads preFolder after FormShow has run. Timer1Timer hands the tree's folder to the model on
  // each tick, so the tree has to stand at the model's folder before the timer starts.
  plExplorerFolderTree1->SetSelectFolder(model_->preFolder);
  Timer1->start(TForm1Model::kTimer1Interval);
}

// After a normal close closeEvent has already shut the model down and set closed_. On the other
// way nothing is saved; the model is shut down while the window it calls back into is still whole.
TForm1::~TForm1() {
  if (!closed_) {
    // Destroyed without being closed (a test, the end of main): stop the threads first.
    model_->Shutdown();
  }
}

void TForm1::ShowMessage(const Text& message) { ShowPlainMessage(this, Q(message)); }

void TForm1::ShowErrorBeep(const Text& message) { ShowErrorMessage(this, Q(message)); }

// The gui:: is needed: inside the class a plain AskYesNo names this member and hides the free
// function.
bool TForm1::AskYesNo(const Text& question) { return gui::AskYesNo(this, Q(question)); }

// The dialog lives on the stack, so it is gone when this returns, with the hook as with exec(). A
// hook must not keep a reference to it.
void TForm1::ShowBatchReport(const TBatchReport& report) {
  TBatchReportDialog dialog(report, this);
  if (ReportHook()) {
    dialog.show();
    ReportHook()(dialog);
    return;
  }
  dialog.exec();
}

void TForm1::SetStatusText(const Text& text) { StatusBar1->setText(Shown(text)); }

void TForm1::SetReferenceLabel(const Text& text) { Label1->setText(Shown(text)); }

void TForm1::OpenFile(const Text& path) {
  if (OpenHook()) return OpenHook()(path);
  TMisc::Open(path);
}

void TForm1::FocusDestinationButton() { Button1->setFocus(); }

void TForm1::RowsAboutToBeReset() { table_->RowsAboutToBeReset(); }
// Qt's selection model drops its current row on a reset without emitting a signal, so the preview
// is updated by hand here. With no current row it gets an empty path.
void TForm1::RowsReset() {
  table_->RowsReset();
  FocusPreview();
  ShowSortArrow();
}
void TForm1::RowsAboutToBeAppended(std::size_t count) {
  // Remembers where the new rows begin, before the table counts them. With 200 rows present and 50
  // arriving this is 200, and RowsAppended selects rows 200 to 249.
  appendedFrom_ = table_->rowCount();
  table_->RowsAboutToBeAppended(count);
}
void TForm1::RowsAppended() {
  table_->RowsAppended();
  const int rows = table_->rowCount();
  if (!model_->SelectAllFollows() || appendedFrom_ >= rows) return;
  // select() emits selectionChanged before it returns. Without the flag SelectionChanged would
  // report the change as the user's, and the following of the listing would end with the first
  // block of rows.
  ownSelection_ = true;
  ListView1->selectionModel()->select(
      QItemSelection(table_->index(appendedFrom_, 0), table_->index(rows - 1, kFileViewColumnCount - 1)),
      QItemSelectionModel::Select);
  ownSelection_ = false;
}

void TForm1::ShowSortArrow() {
  // The arrow only while the rows are in a header's order: a new listing has none.
  const TForm1Model::TSortIndicator sort = model_->SortIndicator();
  QHeaderView* header = ListView1->horizontalHeader();
  header->setSortIndicatorShown(sort.Column >= 0);
  if (sort.Column >= 0) header->setSortIndicator(sort.Column, sort.Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TForm1::SelectionChanged() {
  if (!ownSelection_) model_->SelectionChangedByUser();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+A in the list: every row, also those of a listing still arriving.
  if (watched == ListView1 && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
    ownSelection_ = true;
    ListView1->selectAll();
    ownSelection_ = false;
    // Told after the rows already present are selected; from then on RowsAppended asks
    // SelectAllFollows for each later block. Returning true keeps the table from handling the key
    // a second time.
    model_->SelectAll();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}
void TForm1::RowsAboutToMove() { table_->RowsAboutToMove(); }
void TForm1::RowsMoved(const std::vector<std::size_t>& newPlace) { table_->RowsMoved(newPlace); }

void TForm1::ListingFinished() { emit listingFinished(); }

void TForm1::RowsChanged() { table_->RowsChanged(); }

void TForm1::SetBatchControls(const TBatchControls& controls) {
  // The list and ButtonX are not among these, so they stay usable during a batch. ButtonX goes
  // through closeEvent, where CloseQuery decides.
  for (QWidget* w : std::initializer_list<QWidget*>{plExplorerFolderTree1, ComboBox1, Button1, Button2, ButtonT})
    w->setEnabled(controls.InputsEnabled);
  ProgressBar1->setVisible(controls.ProgressShown);
  ButtonCancel->setVisible(controls.CancelShown);
  ButtonCancel->setEnabled(controls.CancelEnabled);
}

void TForm1::BatchStarted(int files) {
  // A range of 0 to 0 would turn the bar into Qt's moving busy indicator, so zero files give 0 to
  // 1 and an empty bar.
  ProgressBar1->setRange(0, std::max(files, 1));
  ProgressBar1->setValue(0);
}

void TForm1::BatchProgress(int done, int files) {
  ProgressBar1->setRange(0, std::max(files, 1));
  ProgressBar1->setValue(done);
}

void TForm1::BatchFinished(const TBatchReport&) { emit batchFinished(); }

void TForm1::CloseWindow() { close(); }

// The call is always queued, even from the window's own thread, so it runs after the caller has
// gone on and not inside it. Qt drops calls still pending when the window is destroyed.
void TForm1::PostToWindowThread(std::function<void()> call) {
  QMetaObject::invokeMethod(this, [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

std::vector<std::size_t> TForm1::Selection() const {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : ListView1->selectionModel()->selectedRows())
    rows.push_back(static_cast<std::size_t>(index.row()));
  // selectedRows() promises no order. Rows picked as 7, 2, 5 leave here as 2, 5, 7.
  std::sort(rows.begin(), rows.end());  // the order the list shows
  return rows;
}

void TForm1::Timer1Timer() {
  // Stopped while the model works, so a message box opened from there, with its own event loop,
  // cannot bring a second tick in between. The interval then counts from the end of the work.
  // After closing, the timer is not started again.
  Timer1->stop();
  if (closed_) return;
  model_->Timer1Timer(plExplorerFolderTree1->SelectFolder());
  Timer1->start(TForm1Model::kTimer1Interval);
}

void TForm1::Button1Click() {
  const QString caption = Q(TTextId::DestinationPickerTitle);
  const QString start = Q(model_->Edit1);
  const QString chosen = PickerHook() ? PickerHook()(caption, start)
                                      : QFileDialog::getExistingDirectory(this, caption, start, QFileDialog::ShowDirsOnly);
  // The picker returns an empty string when cancelled, and a hook can do the same; the destination
  // then stays as it is.
  if (chosen.isEmpty()) return;
  model_->BrowseForFolder1Accept(T(chosen));
  Edit1->setText(Shown(model_->Edit1));
  // A folder made in the picker shows in the tree too.
  plExplorerFolderTree1->Refresh(FolderOf(model_->Edit1));
}

void TForm1::Button2Click() {
  Timer1->stop();
  Form2->move(Placed(QRect(QPoint(dialogLeft_, dialogTop_), Form2->sizeHint())).topLeft());
  // The dialog works on copies of the name options and the view settings, so a cancelled dialog
  // leaves the session's own as they were.
  TNameOptions options = session_.NameOptions;
  TViewSettings view = session_.View;
  Form2->RulesFileFault = session_.NameOptionsFault;
  if (Form2->Execute(session_.Settings, options, view, SetsFolderFor(session_.SettingsPath))) {
    session_.SettingsChanged();
    if (!session_.SetNameOptions(options))
      ShowPlainMessage(this, Q(ProgramText(TTextId::RulesCannotWrite, TLanguage::Japanese, {RulesPathFor(session_.SettingsPath)})));
    session_.SetView(view);
    // Needs the session's new settings and name options, so it follows the calls that store them.
    // It also runs when the rules could not be written.
    ApplyNamePlan();
    Preview->Model().SettingsChanged(session_.Settings);
  }
  // Kept after a cancel too, for the next opening and for CurrentState.
  dialogLeft_ = Form2->x();
  dialogTop_ = Form2->y();
  // The window may have been closed while the dialog ran its own event loop.
  if (!closed_) Timer1->start(TForm1Model::kTimer1Interval);
}

void TForm1::ApplyNamePlan() {
  model_->SetNames(session_.Settings, session_.NameOptions.Plan());
  model_->NamePlanFault = session_.ConvertRefusal();
  // Taken from the model after SetNames, so the preview and the list work from the same plan.
  Preview->Model().SetPlan(model_->NamePlan);
}

void TForm1::FocusPreview() {
  if (Preview->isHidden()) return;  // hidden, it reads nothing
  const QModelIndex current = ListView1->selectionModel()->currentIndex();
  // Without a current row row() is -1, which becomes a huge number here. The checks below keep it
  // from being used as an index, and the preview gets an empty path instead.
  const auto row = static_cast<std::size_t>(current.row());
  const bool valid = current.isValid() && row < model_->Rows.size();
  Preview->Model().Focus(valid ? JoinPath(model_->preFolder, model_->Rows[row].Name) : Text(), session_.Settings);
}

void TForm1::ShowPreview(bool shown) {
  // Returns when the pane is already as asked, so a repeated call does not change the window's
  // width twice.
  if (shown == !Preview->isHidden()) return;
  const int handle = SplitterPreview->handleWidth();
  if (!shown) {
    // Measured before hide(), since this is the width the pane comes back with and the one
    // closeEvent saves for a hidden pane.
    viewSettings_.PreviewWidth = std::clamp(Preview->width(), 120, 4000);
    Preview->hide();
    // Clears the preview directly: FocusPreview returns at once when the pane is hidden.
    Preview->Model().Focus(Text(), session_.Settings);
    if (shown_ && !isMaximized() && !isFullScreen()) resize(width() - viewSettings_.PreviewWidth - handle, height());
    return;
  }
  // Taken before show(), because the pane's appearance takes width from this splitter. The delayed
  // step below gives that width back as far as it can.
  const int main = Splitter1->width();
  Preview->show();
  FocusPreview();
  if (!shown_ || isMaximized() || isFullScreen()) return;
  // The window grows by the pane as far as the screen allows; the pane takes the rest from the list.
  const QRect grown = Placed(QRect(x(), y(), width() + viewSettings_.PreviewWidth + handle, height()));
  setGeometry(grown);
  QTimer::singleShot(0, this, [this, main] {
    const int total = SplitterPreview->width() - SplitterPreview->handleWidth();
    // The list side keeps its earlier width: a total of 1200 and a main of 900 ask for a pane of
    // 300. The bounds stay in order even when narrow, as std::clamp requires: for a total of 200
    // the lower is 100 and the upper at least 120.
    const int pane = std::clamp(total - main, std::min(120, total / 2), std::max(120, total - kMinListWidth));
    SplitterPreview->setSizes({total - pane, pane});
  });
}

// Returning true lets the batch start. With the step turned off, that happens without any window.
bool TForm1::ConfirmBatch(const Text& referenceFolder, const Text& destFolder, const std::vector<TBatchItem>& items,
                          const TConvertSettings& settings) {
  // Read again: the settings dialog may have turned the step off or on since the start.
  if (!LoadViewSettings(ViewSettingsPathFor(session_.SettingsPath)).ConfirmBeforeConvert) return true;
  TConvertConfirmDialog dialog(referenceFolder, destFolder, items, settings, model_->NamePlan, session_.WorkFolder, this);
  if (ConfirmHook()) {
    dialog.show();
    ConfirmHook()(dialog);
    // The result is set by accept or reject. A hook that does neither leaves it at Rejected, and
    // the batch does not start.
    return dialog.result() == QDialog::Accepted;
  }
  return dialog.exec() == QDialog::Accepted;
}

void TForm1::ButtonTClick() { model_->ButtonTClick(Selection(), session_.Settings); }

TWindowState TForm1::CurrentState() const {
  // Starts from the session's state, so fields not set below keep their values.
  TWindowState state = session_.Window;
  state.Left = x();
  state.Top = y();
  // The settings file keeps the window without the pane, as it was before the pane came.
  state.Width = width() - (shown_ && !Preview->isHidden() ? Preview->width() + SplitterPreview->handleWidth() : 0);
  state.Height = height();
  // Before the first show the splitter has no real sizes, so the saved width is passed on instead
  // of a meaningless one.
  state.PanelWidth = shown_ ? Splitter1->sizes().value(0) : session_.Window.PanelWidth;
  model_->SaveState(state);
  for (int c = 0; c < kFileColumnCount; ++c) state.ColumnWidths[static_cast<std::size_t>(c)] = ListView1->columnWidth(c);
  state.DialogLeft = dialogLeft_;
  state.DialogTop = dialogTop_;
  return state;
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events also come when a minimized window returns. Only the first may set the splitters,
  // or the user's own widths would be lost.
  if (shown_) return;
  shown_ = true;
  QTimer::singleShot(0, this, [this] {
    if (Preview->isHidden()) return;
    // The rest of the window keeps the width it had without the pane; on a screen too narrow
    // for both the pane gets what is left, at least a narrow strip.
    const int total = SplitterPreview->width() - SplitterPreview->handleWidth();
    const int main = std::max(RestoreWindow(session_.Window).Width, Splitter1->minimumSizeHint().width());
    // With 1000 for the rest and a wanted pane of 300, a total of 1300 gives the full 300. A total
    // of 1100 leaves 100, which the lower bound raises to 120.
    const int pane = std::clamp(std::min(viewSettings_.PreviewWidth, total - main), std::min(120, total / 2),
                                std::max(120, total - kMinListWidth));
    SplitterPreview->setSizes({total - pane, pane});
  });
  // The splitter divides the width it has only once it is laid out.
  QTimer::singleShot(0, this, [this] {
    // Measured again against the splitter itself: RestoreState could only use the whole window's
    // width, which includes the preview pane.
    const int panel = ClampPanelWidth(RestoreWindow(session_.Window).PanelWidth, Splitter1->width());
    Splitter1->setSizes({panel, std::max(Splitter1->width() - panel - Splitter1->handleWidth(), kMinListWidth)});
  });
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    // During a batch the window closes once the batch has stopped after its current file.
    if (!model_->CloseQuery(endRequested_ ? TForm1Model::TCloseBy::EndRequest : TForm1Model::TCloseBy::User)) {
      // The window stays open and closed_ stays false, so the next close asks CloseQuery again.
      event->ignore();
      return;
    }
    // The order matters: no tick may reach a model that is shut down, and CurrentState needs the
    // model and the widgets still in place, with nothing changing them any more.
    Timer1->stop();
    model_->Shutdown();
    const TWindowState state = CurrentState();
    session_.Shutdown(state);
    // Only the pane's own keys: the rest of the file belongs to the settings dialog.
    const Text viewPath = ViewSettingsPathFor(session_.SettingsPath);
    TViewSettings view = LoadViewSettings(viewPath);
    view.PreviewShown = ButtonPreview->isChecked();
    // A hidden pane has no useful width of its own, so the one kept from loading or from the last
    // hiding is saved.
    view.PreviewWidth = Preview->isHidden() ? viewSettings_.PreviewWidth : std::clamp(Preview->width(), 120, 4000);
    view.PreviewDark = Preview->Dark();
    // The file is written only when one of the pane's values differs from what it holds.
    if (view != LoadViewSettings(viewPath)) SaveViewSettings(viewPath, view);
    // From here a further close event is simply accepted, and the destructor does not shut the
    // model down again.
    closed_ = true;
  }
  event->accept();
}

}  // namespace veltrano::gui
