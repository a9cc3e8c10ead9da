// The message boxes of the windows, with a hook through which tests answer them in
// advance instead of leaving a modal box blocking.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace veltrano::gui {

enum class TBoxKind { Plain, ErrorBeep, YesNo };

// When set, every box goes to the hook instead of the screen; it returns the button
// pressed (QMessageBox::Ok, Yes or No).
using TBoxHook = std::function<QMessageBox::StandardButton(TBoxKind kind, const QString& text)>;
void SetMessageBoxHook(TBoxHook hook);

void ShowPlainMessage(QWidget* parent, const QString& text);  // no icon, OK
void ShowErrorMessage(QWidget* parent, const QString& text);  // beep, error icon, OK
bool AskYesNo(QWidget* parent, const QString& text);          // question icon, Yes/No; Esc is No

}  // namespace veltrano::gui
