/*
 * waitShowingBusy becomes the read-wait hook. It runs a local event loop that polls done every 15
 * ms, shows a busy cursor at once and, after kReadWaitBoxAfterMs, a modal box. ReadWait filters
 * every event of the application while it lives: Esc or the box's button turns into one call of
 * stop, and other input is swallowed. Its destructor removes the filter and deletes the box.
 */
#include "controls/ReadWaitDisplay.h"

#include "data/ReadAside.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kBusyText = QStringLiteral("正在读取数据，请稍候.....");

// The box, and the filter that keeps the user's keys and clicks from everything else.
class ReadWait : public QObject {
public:
    explicit ReadWait(const std::function<void()>& stop) : stop_(stop) { qApp->installEventFilter(this); }
    ~ReadWait() override {
        qApp->removeEventFilter(this);
        delete box_.data();
    }

    void showBox() {
        auto* box = new QWidget(QApplication::activeWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        box->setObjectName(QStringLiteral("ReadWaitBox"));
        box->setAttribute(Qt::WA_DeleteOnClose, false);
        box->setWindowTitle(QStringLiteral("提示窗口"));
        box->setWindowModality(Qt::ApplicationModal);
        label_ = new QLabel(kBusyText, box);
        auto* bar = new QProgressBar(box);
        bar->setRange(0, 0);  // moving: the read's length is unknown
        bar->setTextVisible(false);
        button_ = new QPushButton(QStringLiteral("停止[Esc]"), box);
        button_->setAutoDefault(false);
        QObject::connect(button_, &QPushButton::clicked, box, [this] { requestStop(); });
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(label_);
        layout->addWidget(bar);
        layout->addWidget(button_, 0, Qt::AlignCenter);
        // The width is fixed at 355; the height is whatever the label, bar and button need.
        box->setFixedSize(355, box->sizeHint().height());
        if (const QScreen* s = QApplication::primaryScreen()) box->move(s->geometry().center() - box->rect().center());
        box->show();
        box_ = box;
    }

    bool boxShown() const { return !box_.isNull(); }

    void requestStop() {
        // stop_ runs at most once, however often Esc or the button is used.
        if (stopping_) return;
        stopping_ = true;
        if (label_) label_->setText(QStringLiteral("正在停止,请稍候....."));
        if (button_) button_->setEnabled(false);
        stop_();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) requestStop();
            // Every key press is swallowed, Esc included, after it has requested the stop.
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::MouseButtonDblClick:
        // Close events are swallowed too, so neither the box nor another window can be closed
        // during the read.
        case QEvent::Close:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // Only the box's own button.
            return !(button_ && watched == button_.data());
        default:
            // Paint, timer and other events pass, so the windows keep painting and the poll timer
            // keeps running.
            return false;
        }
    }

private:
    std::function<void()> stop_;
    QPointer<QWidget> box_;
    QPointer<QLabel> label_;
    QPointer<QPushButton> button_;
    bool stopping_ = false;
};

void waitShowingBusy(const std::function<bool()>& done, const std::function<void()>& stop) {
    ReadWait wait(stop);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QElapsedTimer since;
    since.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) return loop.quit();
        // The box is created once, on the first tick after the delay, unless the read has already
        // finished.
        if (since.elapsed() >= kReadWaitBoxAfterMs && !wait.boxShown()) wait.showBox();
    });
    poll.start(15);
    // A read that is already done returns without entering the loop.
    if (!done()) loop.exec();
    QApplication::restoreOverrideCursor();
}

}  // namespace

void InstallReadWaitDisplay() { SetReadWaitHook(waitShowingBusy); }

}  // namespace kv
