/*
 * Shows one image on a maximized, always-on-top white window. place computes the fitted, centred
 * rectangle whenever the picture is set or the window is shown or resized. paintEvent draws into
 * that rectangle, and the mouse handlers move it while the left button drags.
 */
#include "controls/PictureFormUnit.h"

#include <QMouseEvent>
#include <QPainter>

namespace kv {

TPictureForm::TPictureForm(QWidget* parent) : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("图片浏览"));
    setMouseTracking(true);
    setWindowState(Qt::WindowMaximized);
}

void TPictureForm::setPicture(const QImage& picture) {
    picture_ = picture;
    place();
}

QSize TPictureForm::FittedSize(QSize picture, QSize page) {
    // The bottom 30 pixels of the page stay free.
    const int maxHeight = std::max(1, page.height() - 30);
    QSize s = picture;
    // Pictures are only shrunk. On a 1000×800 page, 2000×1000 becomes 1000×500, and 800×1600
    // becomes 385×770 after the height step.
    if (s.width() > page.width() && s.width() > 0) s = QSize(page.width(), s.height() * page.width() / s.width());
    if (s.height() > maxHeight && s.height() > 0) s = QSize(s.width() * maxHeight / s.height(), maxHeight);
    return s;
}

void TPictureForm::place() {
    if (picture_.isNull()) {
        rect_ = QRect();
        update();
        return;
    }
    const QSize s = FittedSize(picture_.size(), size());
    const int height = std::max(1, this->height() - 30);
    // The picture is centred across the width and within the height above the free 30-pixel strip.
    rect_ = QRect(QPoint((width() - s.width()) / 2, (height - s.height()) / 2), s);
    update();
}

void TPictureForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    place();
}

void TPictureForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    place();
}

void TPictureForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!picture_.isNull()) p.drawImage(rect_, picture_);
}

void TPictureForm::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect_.contains(e->position().toPoint())) {
        dragging_ = true;
        // The offset of the grab point from the corner, so the picture keeps the same point under
        // the cursor while it moves.
        grab_ = e->position().toPoint() - rect_.topLeft();
    }
}

void TPictureForm::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    setCursor(rect_.contains(pos) || dragging_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (dragging_) {
        rect_.moveTopLeft(pos - grab_);
        update();
    }
}

void TPictureForm::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

}  // namespace kv
