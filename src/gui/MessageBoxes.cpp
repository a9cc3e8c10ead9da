/*
 * Sends every message through one function, which either asks the installed hook or runs a modal
 * box and returns the button pressed. The hook is shared by the whole program and stays in force
 * until replaced.
 */
#include "gui/MessageBoxes.h"

#include <QApplication>

namespace veltrano::gui {

namespace {

TBoxHook& Hook() {
  static TBoxHook hook;
  return hook;
}

QMessageBox::StandardButton Run(QWidget* parent, TBoxKind kind, QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton escape) {
  // With a hook the parent, icon and buttons go unused, and the hook's answer is returned as it
  // is.
  if (Hook()) return Hook()(kind, text);
  QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
  box.setEscapeButton(escape);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

// An empty function brings the real boxes back.
void SetMessageBoxHook(TBoxHook hook) { Hook() = std::move(hook); }

void ShowPlainMessage(QWidget* parent, const QString& text) {
  Run(parent, TBoxKind::Plain, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowErrorMessage(QWidget* parent, const QString& text) {
  QApplication::beep();
  Run(parent, TBoxKind::ErrorBeep, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskYesNo(QWidget* parent, const QString& text) {
  // Anything but Yes counts as a refusal, including Esc, which is mapped to No.
  return Run(parent, TBoxKind::YesNo, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
             QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace veltrano::gui
