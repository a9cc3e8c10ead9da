#include "gui/TForm2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/MessageBoxes.h"
#include "gui/QtText.h"
#include "desktop/WindowFacts.h"

namespace veltrano::gui {

namespace {

QLabel* Note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(false);
  return label;
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(Q(TTextId::SettingsTitle));
  setMinimumSize(486, 391);

  auto makeEdit = [this](int n, QWidget* page) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QStringLiteral("Edit%1").arg(n));
    edit->setMaxLength(Form2BoxLength(n));
    // Only typing reaches the model: a name longer than the box allows stays whole until edited.
    connect(edit, &QLineEdit::textEdited, this, [this, n](const QString& text) { Model.Edit(n) = T(text); });
    Edit[static_cast<std::size_t>(n)] = edit;
    return edit;
  };
  auto makeButton = [this](int n, TTextId text, QWidget* page) {
    auto* button = new QPushButton(Q(text), page);
    button->setObjectName(QStringLiteral("Button%1").arg(n));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, n] { Clicked(n); });
    Button[static_cast<std::size_t>(n)] = button;
    return button;
  };
  // Sixteen labelled boxes in two columns of eight, numbered from `firstEdit`.
  auto boxGrid = [&](QWidget* page, int firstEdit) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 16; ++i) {
      const int col = (i / 8) * 2, row = i % 8;
      grid->addWidget(new QLabel(Q(FullWidthDigitLabel(i)), page), row, col);
      grid->addWidget(makeEdit(firstEdit + i, page), row, col + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
  };
  auto affixRow = [&](QWidget* page, int clear, int prefix, int decimal, int hex) {
    auto* row = new QHBoxLayout;
    row->addWidget(makeButton(clear, TTextId::ClearBoxesButton, page));
    row->addSpacing(8);
    row->addWidget(new QLabel(Q(TTextId::PrefixLabel), page));
    row->addWidget(makeEdit(prefix, page), 1);
    row->addWidget(new QLabel(Q(TTextId::SuffixLabel), page));
    row->addWidget(makeEdit(prefix + 1, page), 1);
    row->addWidget(makeButton(decimal, TTextId::Number0To15Button, page));
    row->addWidget(makeButton(hex, TTextId::Number0ToFButton, page));
    return row;
  };

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));

  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  {
    auto* v = new QVBoxLayout(TabSheet1);
    v->addLayout(boxGrid(TabSheet1, 1));
    v->addLayout(affixRow(TabSheet1, 3, 33, 4, 5));
    v->addWidget(Note(Q(TTextId::GroupNoteJwc), TabSheet1));
    v->addWidget(Note(Q(TTextId::GroupNoteJww), TabSheet1));
    v->addStretch(1);
  }
  PageControl1->addTab(TabSheet1, Q(TTextId::GroupsPage));

  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  {
    auto* v = new QVBoxLayout(TabSheet2);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Q(TTextId::GroupChoiceLabel), TabSheet2));
    ComboBox1 = new QComboBox(TabSheet2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (int g = 0; g < 16; ++g) ComboBox1->addItem(Q(FullWidthDigit(g)));
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
      Model.ComboBox1Click(index);
      Load();
    });
    top->addWidget(ComboBox1);
    top->addStretch(1);
    v->addLayout(top);
    v->addLayout(boxGrid(TabSheet2, 17));
    v->addLayout(affixRow(TabSheet2, 6, 35, 7, 8));
    auto* all = new QHBoxLayout;
    all->addWidget(makeButton(11, TTextId::ClearAllLayersButton, TabSheet2));
    all->addSpacing(8);
    all->addWidget(new QLabel(Q(TTextId::AllLayersLabel), TabSheet2));
    all->addWidget(makeButton(9, TTextId::Number0To255Button, TabSheet2));
    all->addWidget(makeButton(10, TTextId::Number00ToFFButton, TabSheet2));
    all->addStretch(1);
    v->addLayout(all);
    v->addWidget(Note(Q(TTextId::LayerNoteJwc), TabSheet2));
    v->addWidget(Note(Q(TTextId::LayerNoteJww), TabSheet2));
    v->addStretch(1);
  }
  PageControl1->addTab(TabSheet2, Q(TTextId::LayersPage));

  TabSheet3 = new QWidget;
  TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
  {
    auto* v = new QVBoxLayout(TabSheet3);
    auto sxf = [&](QCheckBox*& box, bool TForm2Model::*flag, const QString& check, const QString& label, int edit) {
      box = new QCheckBox(check, TabSheet3);
      connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { Model.*flag = on; });
      v->addWidget(box);
      auto* row = new QHBoxLayout;
      row->addSpacing(20);
      row->addWidget(new QLabel(label, TabSheet3));
      row->addWidget(makeEdit(edit, TabSheet3), 1);
      row->addWidget(new QLabel(Q(TTextId::SxfNumberNote), TabSheet3));
      v->addLayout(row);
      v->addSpacing(12);
    };
    sxf(CheckBox1, &TForm2Model::CheckBox1, Q(TTextId::SxfColorCheck), Q(TTextId::SxfColorPrefixLabel), 37);
    sxf(CheckBox2, &TForm2Model::CheckBox2, Q(TTextId::SxfLineTypeCheck), Q(TTextId::SxfLineTypePrefixLabel), 38);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    v->addStretch(1);
  }
  PageControl1->addTab(TabSheet3, Q(TTextId::OtherPage));

  auto* Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  {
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
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1, 1);
  layout->addWidget(Panel1);
}

bool TForm2::AskYesNo(const Text& question) { return gui::AskYesNo(this, Q(question)); }

void TForm2::Load() {
  for (int n = 1; n <= kForm2EditCount; ++n) Edit[static_cast<std::size_t>(n)]->setText(Q(Model.Edit(n)));
  const QSignalBlocker b1(CheckBox1), b2(CheckBox2), b3(CheckBox3);
  CheckBox1->setChecked(Model.CheckBox1);
  CheckBox2->setChecked(Model.CheckBox2);
  CheckBox3->setChecked(Model.CheckBox3);
  ComboBox1->setCurrentIndex(Model.cb1);
}

void TForm2::Clicked(int button) {
  switch (button) {
    case 1:
      if (settings_) Model.Button1Click(*settings_);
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

bool TForm2::Execute(TConvertSettings& settings) {
  settings_ = &settings;
  Model.FormShow(settings);
  Load();
  const bool ok = exec() == QDialog::Accepted;
  Model.FormClose();
  settings_ = nullptr;
  return ok;
}

}  // namespace veltrano::gui
