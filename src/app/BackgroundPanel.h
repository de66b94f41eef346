#pragma once
// The main window's background: a colour, and a picture stretched to fill it when one
// is chosen.

#include <QImage>
#include <QWidget>

namespace kv {

class BackgroundPanel : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundPanel(QWidget* parent = nullptr);
    void setColor(const QColor& c);
    QColor color() const { return color_; }
    // False when the file is no picture.
    bool setPicture(const QString& file);
    void clearPicture();
    bool hasPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    QImage picture_;
};

}  // namespace kv
