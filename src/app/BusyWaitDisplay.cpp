#include "app/BusyWaitDisplay.h"

#include "data/BusyWait.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>

namespace kv {
namespace {

QPointer<QLabel> line;

void show(bool waiting) {
    if (QThread::currentThread() != qApp->thread()) return;  // widgets belong to the main thread
    if (waiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QWidget* window = QApplication::activeWindow();
        if (!window) return;
        // A child of the window: painted at once, without running the event loop
        // inside the engine's wait.
        line = new QLabel(QString::fromUtf8(kBusyWaitText), window);
        line->setObjectName(QStringLiteral("busyWaitLine"));
        line->setAutoFillBackground(true);
        line->setStyleSheet(QStringLiteral("background: #FFFFE0; border: 1px solid gray; padding: 4px;"));
        line->adjustSize();
        line->move((window->width() - line->width()) / 2, window->height() - line->height() - 8);
        line->raise();
        line->show();
        line->repaint();
    } else {
        QApplication::restoreOverrideCursor();
        delete line.data();
    }
}

}  // namespace

void InstallBusyWaitDisplay() { SetBusyWaitHook(show); }

}  // namespace kv
