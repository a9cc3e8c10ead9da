/*
 * Builds the widgets of the settings dialog once and wires them so that what the user changes is
 * stored in Model, Rules or two flags right away, while the caller's structures stay as they were.
 * Execute copies the caller's values in, fills the widgets and runs the dialog modally;
 * Clicked(1), the OK button, is what copies the results back. Load, LoadRules and LoadSets carry
 * values from the models to the widgets and must not look like user input, so they block signals
 * or rely on signals that only user action emits. Edit, Mark and Button are indexed by the number
 * given when each widget is made.
 */
#include "gui/TForm2.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/MessageBoxes.h"
#include "gui/QtText.h"
#include "desktop/WindowFacts.h"
#include "util/FileUtils.h"

namespace veltrano::gui {

namespace {

// The text stays on one line, so a long note widens the page; BuildRulesPage turns wrapping back
// on for its own note.
QLabel* Note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(false);
  return label;
}

// A page of the tab control, which takes it over when it is added.
QWidget* NewPage(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  return page;
}

// One hook shared by all dialogs of the program, created empty on first use. Returning a reference
// lets SetKeyTitleHook assign to the same object that AskKeyAndTitle reads, and an empty hook
// tests as false, which leads to the real dialog.
std::function<bool(Text&, Text&)>& KeyTitleHook() {
  static std::function<bool(Text&, Text&)> hook;
  return hook;
}
std::function<bool(int, Text&)>& PickerHook() {
  static std::function<bool(int, Text&)> hook;
  return hook;
}

}  // namespace

// The tab control has to exist before the page builders run, since each ends by adding its page to
// it, and the order of those calls is the order of the tabs. The set row is built after the pages
// but laid out above them. No values are filled in here; that waits for Execute.
TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(Q(TTextId::SettingsTitle));
  setMinimumSize(486, 391);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  BuildGroupsPage();
  BuildLayersPage();
  BuildOtherPage();
  BuildRulesPage();
  QWidget* setRow = BuildSetRow();
  QWidget* panel = BuildButtonPanel();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(setRow);
  layout->addWidget(PageControl1, 1);
  layout->addWidget(panel);
}

QLineEdit* TForm2::MakeEdit(int n, QWidget* page) {
  auto* edit = new QLineEdit(page);
  edit->setObjectName(QStringLiteral("Edit%1").arg(n));
  // The limit also applies to text set by Load, so a box can show less than the model holds.
  edit->setMaxLength(Form2BoxLength(n));
  // Only typing reaches the model: a name longer than the box allows stays whole until edited.
  connect(edit, &QLineEdit::textEdited, this, [this, n](const QString& text) {
    // The model takes the text first, because the refreshes below read it back from there. Boxes 1
    // to 32 have a fault mark beside them; 33 to 38 have none. Boxes 1 to 16 are also the names
    // listed in ComboBox1, so its items follow each keystroke.
    Model.Type(n, T(text));
    if (n <= 32) ShowFaults();
    if (n <= 16) ShowGroupChoices();
    ShowUndo();
  });
  Edit[static_cast<std::size_t>(n)] = edit;
  return edit;
}

QPushButton* TForm2::MakeButton(int n, TTextId text, QWidget* page) {
  auto* button = new QPushButton(Q(text), page);
  button->setObjectName(QStringLiteral("Button%1").arg(n));
  // QPushButton is auto-default inside a dialog, so without this a focused button would take over
  // the Enter key from OK.
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, n] { Clicked(n); });
  Button[static_cast<std::size_t>(n)] = button;
  return button;
}

// Box numbers run down the first column and then the second, and Edit and Mark share the same
// index, which is how ShowFaults finds the mark of a box.
QGridLayout* TForm2::BoxGrid(QWidget* page, int firstEdit) {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  for (int i = 0; i < 16; ++i) {
    // Each column of boxes takes three grid columns: digit, box, mark. For i = 11 this gives col 3
    // and row 3, so the digit goes to column 3, the box to 4 and the mark to 5.
    const int col = (i / 8) * 3, row = i % 8;
    grid->addWidget(new QLabel(Q(FullWidthDigitLabel(i)), page), row, col);
    grid->addWidget(MakeEdit(firstEdit + i, page), row, col + 1);
    auto* mark = new QLabel(page);
    mark->setObjectName(QStringLiteral("Mark%1").arg(firstEdit + i));
    mark->setStyleSheet(QStringLiteral("color: #c00000"));
    // Room for both markers is kept from the start, so the boxes don't change width when a mark
    // appears or goes.
    mark->setMinimumWidth(mark->fontMetrics().horizontalAdvance(QStringLiteral("重長")));
    Mark[static_cast<std::size_t>(firstEdit + i)] = mark;
    grid->addWidget(mark, row, col + 2);
  }
  // Columns 1 and 4 hold the boxes; only they grow with the dialog.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
  return grid;
}

// The arguments are the numbers of buttons and boxes, not positions. The suffix box is taken to be
// numbered one after the prefix box, so prefix 33 also makes box 34. A button number passed here
// is what Clicked hands to the model.
QHBoxLayout* TForm2::AffixRow(QWidget* page, int clear, int prefix, int decimal, int hex, int undo) {
  auto* row = new QHBoxLayout;
  row->addWidget(MakeButton(clear, TTextId::ClearBoxesButton, page));
  row->addSpacing(8);
  row->addWidget(new QLabel(Q(TTextId::PrefixLabel), page));
  row->addWidget(MakeEdit(prefix, page), 1);
  row->addWidget(new QLabel(Q(TTextId::SuffixLabel), page));
  row->addWidget(MakeEdit(prefix + 1, page), 1);
  row->addWidget(MakeButton(decimal, TTextId::Number0To15Button, page));
  row->addWidget(MakeButton(hex, TTextId::Number0ToFButton, page));
  row->addSpacing(8);
  row->addWidget(MakeButton(undo, TTextId::UndoButton, page));
  return row;
}

// The fault label is created empty and returned, since the caller keeps the pointer that
// ShowFaults writes its counts through.
QLabel* TForm2::AddFaultsAndNotes(QVBoxLayout* page, QWidget* sheet, const char* name, TTextId jwcNote,
                                  TTextId jwwNote) {
  auto* faults = new QLabel(sheet);
  faults->setObjectName(QString::fromLatin1(name));
  page->addWidget(faults);
  page->addWidget(Note(Q(jwcNote), sheet));
  page->addWidget(Note(Q(jwwNote), sheet));
  page->addStretch(1);
  return faults;
}

void TForm2::BuildGroupsPage() {
  TabSheet1 = NewPage("TabSheet1");
  auto* v = new QVBoxLayout(TabSheet1);
  v->addLayout(BoxGrid(TabSheet1, 1));
  v->addLayout(AffixRow(TabSheet1, 3, 33, 4, 5, 12));
  LabelFaults1 = AddFaultsAndNotes(v, TabSheet1, "LabelFaults1", TTextId::GroupNoteJwc, TTextId::GroupNoteJww);
  PageControl1->addTab(TabSheet1, Q(TTextId::GroupsPage));
}

void TForm2::BuildLayersPage() {
  TabSheet2 = NewPage("TabSheet2");
  auto* v = new QVBoxLayout(TabSheet2);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(Q(TTextId::GroupChoiceLabel), TabSheet2));
  ComboBox1 = new QComboBox(TabSheet2);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // Long enough for a group name beside the digit; a longer one is cut in the box only.
  ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBox1->setMinimumContentsLength(16);
  // The sixteen items are made once and afterwards only their texts change, so the chosen index
  // survives a renamed group.
  for (int g = 0; g < 16; ++g) ComboBox1->addItem(Q(FullWidthDigit(g)));
  // The page shows the layers of one group at a time, so choosing another makes the model switch
  // and Load refill boxes 17 to 32. The activated signal comes from the user only; setCurrentIndex
  // in Load doesn't bring control back here.
  connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
    Model.ComboBox1Click(index);
    Load();
  });
  top->addWidget(ComboBox1);
  top->addStretch(1);
  v->addLayout(top);
  v->addLayout(BoxGrid(TabSheet2, 17));
  v->addLayout(AffixRow(TabSheet2, 6, 35, 7, 8, 13));
  auto* all = new QHBoxLayout;
  all->addWidget(MakeButton(11, TTextId::ClearAllLayersButton, TabSheet2));
  all->addSpacing(8);
  all->addWidget(new QLabel(Q(TTextId::AllLayersLabel), TabSheet2));
  all->addWidget(MakeButton(9, TTextId::Number0To255Button, TabSheet2));
  all->addWidget(MakeButton(10, TTextId::Number00ToFFButton, TabSheet2));
  all->addStretch(1);
  v->addLayout(all);
  LabelFaults2 = AddFaultsAndNotes(v, TabSheet2, "LabelFaults2", TTextId::LayerNoteJwc, TTextId::LayerNoteJww);
  PageControl1->addTab(TabSheet2, Q(TTextId::LayersPage));
}

void TForm2::BuildOtherPage() {
  TabSheet3 = NewPage("TabSheet3");
  auto* v = new QVBoxLayout(TabSheet3);
  // Makes one check box with its prefix box below. The check box is stored through the reference
  // to the member pointer, and the flag is a pointer to member, so one lambda serves both rows.
  // The inner handler captures the flag by value because it outlives this function.
  auto sxf = [&](QCheckBox*& box, bool TForm2Model::*flag, const QString& check, const QString& label, int edit) {
    box = new QCheckBox(check, TabSheet3);
    connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { Model.*flag = on; });
    v->addWidget(box);
    auto* row = new QHBoxLayout;
    row->addSpacing(20);
    row->addWidget(new QLabel(label, TabSheet3));
    row->addWidget(MakeEdit(edit, TabSheet3), 1);
    row->addWidget(new QLabel(Q(TTextId::SxfNumberNote), TabSheet3));
    v->addLayout(row);
    v->addSpacing(12);
  };
  sxf(CheckBox1, &TForm2Model::CheckBox1, Q(TTextId::SxfColorCheck), Q(TTextId::SxfColorPrefixLabel), 37);
  sxf(CheckBox2, &TForm2Model::CheckBox2, Q(TTextId::SxfLineTypeCheck), Q(TTextId::SxfLineTypePrefixLabel), 38);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBoxKeepEmpty = new QCheckBox(Q(TTextId::KeepEmptyCheck), TabSheet3);
  CheckBoxKeepEmpty->setObjectName(QStringLiteral("CheckBoxKeepEmpty"));
  connect(CheckBoxKeepEmpty, &QCheckBox::toggled, this, [this](bool on) { keepEmpty_ = on; });
  v->addWidget(CheckBoxKeepEmpty);
  CheckBoxConfirm = new QCheckBox(Q(TTextId::ConfirmBeforeConvertCheck), TabSheet3);
  CheckBoxConfirm->setObjectName(QStringLiteral("CheckBoxConfirm"));
  connect(CheckBoxConfirm, &QCheckBox::toggled, this, [this](bool on) { confirm_ = on; });
  v->addWidget(CheckBoxConfirm);
  v->addSpacing(12);
  AddBackupRow(v);
  v->addStretch(1);
  PageControl1->addTab(TabSheet3, Q(TTextId::OtherPage));
}

void TForm2::AddBackupRow(QVBoxLayout* page) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(Q(TTextId::BackupGenerationsLabel), TabSheet3);
  SpinBoxBackups = new QSpinBox(TabSheet3);
  SpinBoxBackups->setObjectName(QStringLiteral("SpinBoxBackups"));
  // A new spin box holds 0, which this range raises to 1. Connecting only afterwards keeps that
  // change from overwriting Model.BackupGenerations.
  SpinBoxBackups->setRange(1, kMaxBackupGenerations);
  label->setBuddy(SpinBoxBackups);
  connect(SpinBoxBackups, &QSpinBox::valueChanged, this, [this](int n) { Model.BackupGenerations = n; });
  row->addWidget(label);
  row->addWidget(SpinBoxBackups);
  row->addStretch(1);
  page->addLayout(row);
  auto* note = new QHBoxLayout;
  note->addSpacing(20);
  note->addWidget(Note(Q(TTextId::BackupGenerationsNote), TabSheet3));
  note->addStretch(1);
  page->addLayout(note);
}

void TForm2::BuildRulesPage() {
  TabSheet4 = NewPage("TabSheet4");
  auto* v = new QVBoxLayout(TabSheet4);
  CheckBoxRules = new QCheckBox(Q(TTextId::RulesOnCheck), TabSheet4);
  CheckBoxRules->setObjectName(QStringLiteral("CheckBoxRules"));
  connect(CheckBoxRules, &QCheckBox::toggled, this, [this](bool on) { Rules.On = on; });
  v->addWidget(CheckBoxRules);
  auto* h = new QHBoxLayout;
  BuildRulesGrid();
  h->addWidget(RulesGrid, 1);
  auto* buttons = new QVBoxLayout;
  // The handler is a member of TRulesPageModel and goes through RuleClicked, which rebuilds the
  // table after it. These buttons have no number and don't pass through Clicked.
  auto ruleButton = [&](QPushButton*& button, const char* name, TTextId text, void (TRulesPageModel::*handler)()) {
    button = new QPushButton(Q(text), TabSheet4);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, handler] { RuleClicked(handler); });
    buttons->addWidget(button);
  };
  ruleButton(ButtonRuleAdd, "ButtonRuleAdd", TTextId::RulesAddButton, &TRulesPageModel::Add);
  ruleButton(ButtonRuleDelete, "ButtonRuleDelete", TTextId::RulesDeleteButton, &TRulesPageModel::Delete);
  ruleButton(ButtonRuleUp, "ButtonRuleUp", TTextId::RulesUpButton, &TRulesPageModel::MoveUp);
  ruleButton(ButtonRuleDown, "ButtonRuleDown", TTextId::RulesDownButton, &TRulesPageModel::MoveDown);
  buttons->addStretch(1);
  h->addLayout(buttons);
  v->addLayout(h, 1);
  LabelRuleFaults = new QLabel(TabSheet4);
  LabelRuleFaults->setObjectName(QStringLiteral("LabelRuleFaults"));
  LabelRuleFaults->setStyleSheet(QStringLiteral("color: #c00000"));
  v->addWidget(LabelRuleFaults);
  auto* note = Note(Q(TTextId::RulesNote), TabSheet4);
  note->setWordWrap(true);
  v->addWidget(note);
  PageControl1->addTab(TabSheet4, Q(TTextId::RulesPage));
}

// Creates an empty table of three columns; LoadRules adds the rows. Column 0 holds a combo box as
// a cell widget, columns 1 and 2 hold editable text.
void TForm2::BuildRulesGrid() {
  RulesGrid = new QTableWidget(0, 3, TabSheet4);
  RulesGrid->setObjectName(QStringLiteral("RulesGrid"));
  RulesGrid->setHorizontalHeaderLabels(
      {Q(TTextId::RulesScopeColumn), Q(TTextId::RulesFromColumn), Q(TTextId::RulesToColumn)});
  RulesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  RulesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  RulesGrid->verticalHeader()->setDefaultSectionSize(RulesGrid->fontMetrics().height() + 10);
  RulesGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  RulesGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  RulesGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  // The first argument of the signal is the new current row, and it is -1 when no cell is current.
  // The model keeps it as the row its buttons act on.
  connect(RulesGrid, &QTableWidget::currentCellChanged, this, [this](int row) { Rules.Selected = row; });
  connect(RulesGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
    // The row number comes from the table, so it is checked against the rules before it is used as
    // an index. Column 0 is left out because its combo box stores the scope itself.
    if (row < 0 || row >= static_cast<int>(Rules.Rules.size()) || column == 0) return;
    (column == 1 ? Rules.Rules[row].From : Rules.Rules[row].To) = T(RulesGrid->item(row, column)->text());
    ShowRuleFaults();
  });
}

// The row is usable before a set model exists, since Sets is created by Execute; the handlers
// therefore test the pointer first.
QWidget* TForm2::BuildSetRow() {
  auto* setRow = new QWidget(this);
  setRow->setObjectName(QStringLiteral("SetRow"));
  auto* h = new QHBoxLayout(setRow);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(4);
  h->addWidget(new QLabel(Q(TTextId::SetRowLabel), setRow));
  ComboBoxSets = new QComboBox(setRow);
  ComboBoxSets->setObjectName(QStringLiteral("ComboBoxSets"));
  ComboBoxSets->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBoxSets->setMinimumWidth(ComboBoxSets->fontMetrics().horizontalAdvance(QStringLiteral("名前セット")) + 30);
  ComboBoxSets->setPlaceholderText(Q(TTextId::SetNoneInEffect));  // shown while no set is chosen
  connect(ComboBoxSets, &QComboBox::activated, this, [this](int index) {
    if (Sets) Sets->Selected = index;
  });
  h->addWidget(ComboBoxSets, 1);
  // Each button carries a member function of TNameSetsModel, run by SetClicked. The button's
  // minimum and maximum width are made equal, so all spare width goes to the list.
  auto setButton = [&](QPushButton*& button, const char* name, TTextId text, bool (TNameSetsModel::*handler)()) {
    button = new QPushButton(Q(text), setRow);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    // As wide as their texts: the row has room for the list then.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 20);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    button->setMaximumWidth(button->minimumWidth());
    connect(button, &QPushButton::clicked, this, [this, handler] { SetClicked(handler); });
    h->addWidget(button);
  };
  setButton(ButtonLoad, "ButtonLoad", TTextId::SetLoadButton, &TNameSetsModel::LoadClick);
  setButton(ButtonSave, "ButtonSave", TTextId::SetSaveButton, &TNameSetsModel::SaveClick);
  setButton(ButtonRemove, "ButtonRemove", TTextId::SetRemoveButton, &TNameSetsModel::RemoveClick);
  h->addSpacing(4);
  setButton(ButtonFromDrawing, "ButtonFromDrawing", TTextId::SetFromDrawingButton, &TNameSetsModel::FromDrawingClick);
  setButton(ButtonCsvIn, "ButtonCsvIn", TTextId::SetCsvInButton, &TNameSetsModel::CsvInClick);
  setButton(ButtonCsvOut, "ButtonCsvOut", TTextId::SetCsvOutButton, &TNameSetsModel::CsvOutClick);
  return setRow;
}

QWidget* TForm2::BuildButtonPanel() {
  auto* Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* h = new QHBoxLayout(Panel1);
  h->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  CheckBox3 = new QCheckBox(Q(TTextId::UnicodeCheck), Panel1);
  CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
  connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) { Model.CheckBox3 = on; });
  Label47 = new QLabel(Q(TTextId::UnicodeNote), Panel1);
  Label47->setObjectName(QStringLiteral("Label47"));
  left->addWidget(CheckBox3);
  left->addWidget(Label47);
  h->addLayout(left);
  h->addStretch(1);
  // OK and Cancel are made by hand because OK must be the dialog's default button, while
  // MakeButton turns auto-default off. They still enter the Button array and report to Clicked as
  // numbers 1 and 2.
  auto* ok = new QPushButton(Q(TTextId::OkButton), Panel1);
  ok->setObjectName(QStringLiteral("Button1"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { Clicked(1); });
  auto* cancel = new QPushButton(Q(TTextId::CancelButton), Panel1);
  cancel->setObjectName(QStringLiteral("Button2"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, [this] { Clicked(2); });
  Button[1] = ok;
  Button[2] = cancel;
  h->addWidget(ok);
  h->addWidget(cancel);
  return Panel1;
}

bool TForm2::AskYesNo(const Text& question) { return gui::AskYesNo(this, Q(question)); }

void TForm2::ShowMessage(const Text& message) { ShowPlainMessage(this, Q(message)); }

void TForm2::SetKeyTitleHook(std::function<bool(Text&, Text&)> hook) { KeyTitleHook() = std::move(hook); }
void TForm2::SetPickerHook(std::function<bool(int, Text&)> hook) { PickerHook() = std::move(hook); }

// Both texts are the proposed values on entry. They are written only after OK, so a cancelled
// question leaves them as they were and returns false. Empty answers are passed on unchanged for
// the caller to judge.
bool TForm2::AskKeyAndTitle(Text& key, Text& title) {
  if (KeyTitleHook()) return KeyTitleHook()(key, title);
  // The dialog lives on the stack and owns its edit fields, so their texts have to be read before
  // the function returns.
  QDialog ask(this);
  ask.setWindowTitle(Q(TTextId::SetSaveButton));
  auto* form = new QFormLayout(&ask);
  auto* keyEdit = new QLineEdit(Q(key), &ask);
  auto* titleEdit = new QLineEdit(Q(title), &ask);
  form->addRow(Q(TTextId::SetKeyPrompt), keyEdit);
  form->addRow(Q(TTextId::SetTitlePrompt), titleEdit);
  auto* buttons = new QDialogButtonBox(&ask);
  buttons->addButton(Q(TTextId::OkButton), QDialogButtonBox::AcceptRole);
  buttons->addButton(Q(TTextId::CancelButton), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
  form->addRow(buttons);
  ask.resize(360, ask.sizeHint().height());
  if (ask.exec() != QDialog::Accepted) return false;
  key = T(keyEdit->text());
  title = T(titleEdit->text());
  return true;
}

namespace {

// A set hook replaces the file dialog entirely, including its result. Otherwise kind 0 filters for
// drawings and 1 and 2 for CSV, and 2 opens a save dialog. Qt returns an empty string when the
// user cancels; then path keeps its value and the result is false.
bool Pick(QWidget* parent, int kind, Text& path) {
  if (PickerHook()) return PickerHook()(kind, path);
  const QString filter = Q(kind == 0 ? TTextId::DrawingFilter : TTextId::CsvFilter);
  const QString chosen = kind == 2 ? QFileDialog::getSaveFileName(parent, Q(TTextId::SetCsvOutButton), QString(), filter)
                                   : QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  if (chosen.isEmpty()) return false;
  path = T(chosen);
  return true;
}

}  // namespace

bool TForm2::PickDrawing(Text& path) { return Pick(this, 0, path); }
bool TForm2::PickCsvToOpen(Text& path) { return Pick(this, 1, path); }
bool TForm2::PickCsvToSave(Text& path) { return Pick(this, 2, path); }

// A handler may change the list of sets as well as the names in Model, so both are shown again
// after it, whatever it returns. While it runs, the model can put questions and file choices to
// the user through this dialog, which it was given as its view.
void TForm2::SetClicked(bool (TNameSetsModel::*handler)()) {
  if (!Sets) return;
  ((*Sets).*handler)();
  LoadSets();
  Load();
}

// The list is emptied even when there is no model, so nothing of an earlier run stays. The key
// travels as item data behind the visible title. An index of -1 chooses no item and brings up the
// placeholder text.
void TForm2::LoadSets() {
  ComboBoxSets->clear();
  if (!Sets) return;
  for (const TNameSetEntry& set : Sets->Sets()) ComboBoxSets->addItem(Q(set.Title()), Q(set.Key));
  ComboBoxSets->setCurrentIndex(Sets->Selected);
}

// Works from the names in the model, not the texts in the boxes, so it has to run after a change
// has been stored. Before Execute has created Sets there is nothing to ask and the marks stay as
// they are.
void TForm2::ShowFaults() {
  if (!Sets) return;
  const TNameFaults faults = Sets->Faults();
  const int first = Model.cb1 * 16;
  for (int n = 1; n <= 32; ++n) {
    const bool group = n <= 16;
    // Groups use slots 0 to 15 for boxes 1 to 16. Layers are stored for all groups in a row,
    // sixteen each: with group 2 chosen, first is 32 and box 20 gives 32 + 20 - 17 = 35, layer 3
    // of that group.
    const std::size_t slot = group ? static_cast<std::size_t>(n - 1) : static_cast<std::size_t>(first + n - 17);
    const bool dup = group ? faults.GroupDuplicate[slot] : faults.LayerDuplicate[slot];
    const bool cut = group ? faults.GroupTooLong[slot] : faults.LayerTooLong[slot];
    QString mark;
    if (dup) mark += Q(TTextId::NameDuplicateMarker);
    if (cut) mark += Q(TTextId::NameTooLongMarker);
    Mark[static_cast<std::size_t>(n)]->setText(mark);
  }
  // The totals come from the whole fault record, not from the marks just set, which cover only the
  // chosen group's layers.
  const TNameFaultCounts counts = CountNameFaults(faults);
  auto text = [](int duplicates, int tooLong) {
    return Q(ProgramText(TTextId::NameFaultCounts, TLanguage::Japanese, {IntToText(duplicates), IntToText(tooLong)}));
  };
  LabelFaults1->setText(text(counts.GroupDuplicates, counts.GroupsTooLong));
  LabelFaults2->setText(text(counts.LayerDuplicates, counts.LayersTooLong));
}

void TForm2::RuleClicked(void (TRulesPageModel::*handler)()) {
  (Rules.*handler)();
  LoadRules();
}

// Rebuilds the table from Rules after the model has added, deleted or moved rows. Rows are matched
// by position: existing combo boxes are reused, and missing ones are created.
void TForm2::LoadRules() {
  // Filling cells and moving the current cell would otherwise fire cellChanged and
  // currentCellChanged, writing half-loaded rows and a wrong selection back into Rules.
  const QSignalBlocker block(RulesGrid);
  RulesGrid->setRowCount(static_cast<int>(Rules.Rules.size()));
  for (int row = 0; row < RulesGrid->rowCount(); ++row) {
    const TRenameRule& rule = Rules.Rules[row];
    auto* scope = qobject_cast<QComboBox*>(RulesGrid->cellWidget(row, 0));
    if (!scope) {
      scope = new QComboBox;
      for (const TRuleScope s : kRuleScopeChoices) scope->addItem(Q(RuleScopeLabel(s)));
      RulesGrid->setCellWidget(row, 0, scope);
      // The row is looked up when the user chooses, by finding the cell that holds this very combo
      // box, so the handler doesn't depend on a row number fixed at creation.
      connect(scope, &QComboBox::activated, this, [this, scope](int index) {
        for (int r = 0; r < RulesGrid->rowCount(); ++r)
          if (RulesGrid->cellWidget(r, 0) == scope && r < static_cast<int>(Rules.Rules.size())) Rules.Rules[r].Scope = kRuleScopeChoices[index];
      });
    }
    const QSignalBlocker blockScope(scope);
    scope->setCurrentIndex(RuleScopeChoice(rule.Scope));
    // The table owns its items and deletes the old one when a new one takes its cell.
    RulesGrid->setItem(row, 1, new QTableWidgetItem(Q(rule.From)));
    RulesGrid->setItem(row, 2, new QTableWidgetItem(Q(rule.To)));
  }
  // Keeps the column the user was in, or takes the first text column when there was none. With no
  // rule selected the current cell is left alone.
  if (Rules.Selected >= 0) RulesGrid->setCurrentCell(Rules.Selected, RulesGrid->currentColumn() < 0 ? 1 : RulesGrid->currentColumn());
  CheckBoxRules->setChecked(Rules.On);
  ShowRuleFaults();
}

// The file's fault comes first, then one line for each fault of a row. Rows are counted from 0 in
// the model and from 1 for the user.
void TForm2::ShowRuleFaults() {
  QStringList faults;
  if (!RulesFileFault.empty()) faults << Q(RulesFileFault);
  for (const auto& [row, fault] : Rules.Faults())
    faults << Q(ProgramText(TTextId::RulesRowFault, TLanguage::Japanese, {IntToText(row + 1), ProgramText(fault)}));
  LabelRuleFaults->setText(faults.join(QLatin1Char('\n')));
}

void TForm2::Load() {
  // setText doesn't emit textEdited, so refilling the boxes isn't taken for typing and the model
  // keeps names longer than a box shows.
  for (int n = 1; n <= kForm2EditCount; ++n) Edit[static_cast<std::size_t>(n)]->setText(Q(Model.Edit(n)));
  const QSignalBlocker b1(CheckBox1), b2(CheckBox2), b3(CheckBox3);
  CheckBox1->setChecked(Model.CheckBox1);
  CheckBox2->setChecked(Model.CheckBox2);
  CheckBox3->setChecked(Model.CheckBox3);
  {
    // The spin box forces the value into its range; with its signal blocked, a value outside it
    // stays unchanged in the model until the user turns the box.
    const QSignalBlocker b4(SpinBoxBackups);
    SpinBoxBackups->setValue(Model.BackupGenerations);
  }
  ShowGroupChoices();
  ComboBox1->setCurrentIndex(Model.cb1);
  ShowFaults();
  ShowUndo();
}

void TForm2::ShowGroupChoices() {
  for (int g = 0; g < 16; ++g) ComboBox1->setItemText(g, Q(Model.GroupChoice(g)));
}

// Button 12 belongs to the groups page and asks for undo 0, button 13 to the layers page and asks
// for undo 1.
void TForm2::ShowUndo() {
  Button[12]->setEnabled(Model.CanUndo(0));
  Button[13]->setEnabled(Model.CanUndo(1));
}

// Receives the numbers given to MakeButton, plus 1 for OK and 2 for Cancel. The other numbers go
// to the model, and the widgets are refilled only if it reports true.
void TForm2::Clicked(int button) {
  switch (button) {
    case 1:
      // The targets are set only while Execute runs, so each is tested. The rules and the switches
      // were edited in copies and are written here and nowhere else, which is why leaving by any
      // way but OK keeps the caller's values.
      if (settings_) Model.Button1Click(*settings_);
      if (options_) {
        options_->Rules = Rules.Rules;
        options_->RulesOn = Rules.On;
        options_->KeepEmpty = keepEmpty_;
      }
      if (view_) view_->ConfirmBeforeConvert = confirm_;
      accept();
      return;
    case 2:
      Model.Button2Click();
      reject();
      return;
    default:
      if (!Model.ButtonClick(button)) return;
  }
  Load();
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  PageControl1->setCurrentIndex(Model.PageIndex);
  Edit[1]->setFocus();
}

// The local options and view outlive the inner call, and what OK writes to them is dropped. With
// an empty folder the list of sets isn't read and three of its buttons are disabled.
bool TForm2::Execute(TConvertSettings& settings) {
  TNameOptions options;
  TViewSettings view;
  return Execute(settings, options, view, Text());
}

bool TForm2::Execute(TConvertSettings& settings, TNameOptions& options, TViewSettings& view, const Text& setsFolder) {
  settings_ = &settings;
  options_ = &options;
  view_ = &view;
  // Must come first: the sets model works on Model, and Load below shows what FormShow has put
  // there.
  Model.FormShow(settings);
  // Created even without a folder, because ShowFaults gets the name faults from it. Each run
  // replaces the model of the previous one.
  Sets = std::make_unique<TNameSetsModel>(*this, Model, setsFolder);
  if (!setsFolder.empty()) {
    Sets->Refresh();
    Sets->SelectSetInEffect();
  }
  for (QPushButton* b : {ButtonLoad, ButtonSave, ButtonRemove}) b->setEnabled(!setsFolder.empty());
  // Starts with the first rule selected, or -1 when the list is empty. This is a copy, so edits on
  // the page don't touch options.
  Rules = {options.Rules, options.RulesOn, options.Rules.empty() ? -1 : 0};
  keepEmpty_ = options.KeepEmpty;
  confirm_ = view.ConfirmBeforeConvert;
  {
    const QSignalBlocker b1(CheckBoxKeepEmpty), b2(CheckBoxConfirm);
    CheckBoxKeepEmpty->setChecked(keepEmpty_);
    CheckBoxConfirm->setChecked(confirm_);
  }
  LoadSets();
  LoadRules();
  Load();
  const bool ok = exec() == QDialog::Accepted;
  // Runs after OK and Cancel alike. The pointers are cleared next because the caller's objects may
  // be gone once this function has returned.
  Model.FormClose();
  settings_ = nullptr;
  options_ = nullptr;
  view_ = nullptr;
  return ok;
}

}  // namespace veltrano::gui
