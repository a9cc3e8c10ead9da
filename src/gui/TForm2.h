// The settings dialog "変換設定": three pages of name boxes and options over TForm2Model.
// Each handler is one call into the model; the widgets show the model's texts again after it.
#pragma once

#include <QDialog>
#include <array>

#include "desktop/Form2Model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace veltrano::gui {

class TForm2 : public QDialog, public IForm2View {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Shows the dialog modally for `settings`; OK writes them back. True after OK.
  bool Execute(TConvertSettings& settings);

  bool AskYesNo(const Text& question) override;

  TForm2Model Model{*this};
  QTabWidget* PageControl1;
  QWidget *TabSheet1, *TabSheet2, *TabSheet3;
  std::array<QLineEdit*, kForm2EditCount + 1> Edit{};  // Edit[1]..Edit[38]
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
  QComboBox* ComboBox1;
  std::array<QPushButton*, 12> Button{};  // Button[1]..Button[11]
  QLabel* Label47;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Load();  // the model's values into the widgets
  void Clicked(int button);
  TConvertSettings* settings_ = nullptr;
};

}  // namespace veltrano::gui
