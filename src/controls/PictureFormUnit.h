#pragma once
// "图片浏览": a picture shown large on a white page, scaled down to fit and dragged
// about with the left mouse button.

#include <QDialog>
#include <QImage>

namespace kv {

class TPictureForm : public QDialog {
    Q_OBJECT
public:
    explicit TPictureForm(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    // Where the picture lies on the page (tests read it).
    QRect pictureRect() const { return rect_; }

    // The size that fits a picture into a page: by width first, then by the height limit.
    static QSize FittedSize(QSize picture, QSize page);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void place();
    QImage picture_;
    QRect rect_;
    QPoint grab_;
    bool dragging_ = false;
};

}  // namespace kv
