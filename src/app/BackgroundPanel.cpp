/*
 * Paints the window background as a fill colour and, when a picture is loaded, draws the picture
 * scaled over the whole rect on top of it; each setter asks for a repaint.
 */
#include "app/BackgroundPanel.h"

#include <QPainter>

namespace kv {

BackgroundPanel::BackgroundPanel(QWidget* parent) : QWidget(parent), color_(0x00, 0x80, 0xC0) {}

void BackgroundPanel::setColor(const QColor& c) {
    color_ = c;
    update();
}

bool BackgroundPanel::setPicture(const QString& file) {
    QImage image(file);
    // A file that does not load leaves the previous picture in place.
    if (image.isNull()) return false;
    picture_ = image;
    update();
    return true;
}

void BackgroundPanel::clearPicture() {
    picture_ = QImage();
    update();
}

void BackgroundPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color_);
    if (!picture_.isNull()) p.drawImage(rect(), picture_);
}

}  // namespace kv
