#include "gui/CloseSignals.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "util/Platform.h"

namespace veltrano::gui {

void CloseOnSignals(QWidget* window, std::function<void()> onRequest) {
  QPointer<QWidget> target(window);
  platform::DeliverEndRequests([target, onRequest] {
    // From the waiting thread to the window's: the application object lives there.
    QMetaObject::invokeMethod(
        qApp,
        [target, onRequest] {
          if (target && onRequest) onRequest();
          // A modal box or dialog is closed first (as Esc would), then the window.
          for (int i = 0; i < 16; ++i) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->close()) break;
          }
          QTimer::singleShot(0, target, [target] {
            if (target) target->close();
          });
        },
        Qt::QueuedConnection);
  });
}

}  // namespace veltrano::gui
