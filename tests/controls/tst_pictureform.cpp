// The picture viewer: a large picture scaled down to the page, and dragged about.
#include "controls/PictureFormUnit.h"

#include <QtTest>

using namespace kv;

// Checks the picture viewer's sizing through its static FittedSize and its dragging in a shown
// window. FittedSize keeps a picture that fits; otherwise it scales by the aspect ratio, first to
// the page width, then to the page height less 30: 1600x2400 on 800x600 becomes 800x1200, then
// 380x570. In an 800x630 window a 200x100 picture sits at (300,250). A drag that starts on the
// picture moves it by the mouse's offset, (50,40) here, while a press outside it moves nothing.
class TestPictureForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fittedSize_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("small stays") << QSize(200, 100) << QSize(800, 600) << QSize(200, 100);
        QTest::newRow("too wide") << QSize(1600, 400) << QSize(800, 600) << QSize(800, 200);
        QTest::newRow("too tall: the bottom 30 stay free") << QSize(400, 1140) << QSize(800, 600) << QSize(200, 570);
        QTest::newRow("wide, then still tall") << QSize(1600, 2400) << QSize(800, 600) << QSize(380, 570);
    }
    void fittedSize() {
        QFETCH(QSize, picture);
        QFETCH(QSize, page);
        QFETCH(QSize, fitted);
        QCOMPARE(TPictureForm::FittedSize(picture, page), fitted);
    }

    void centredAndDragged() {
        TPictureForm f;
        f.setWindowState(Qt::WindowNoState);
        f.resize(800, 630);
        QImage img(200, 100, QImage::Format_RGB32);
        img.fill(Qt::red);
        f.setPicture(img);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.pictureRect(), QRect(300, 250, 200, 100));
        QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(310, 260));
        QTest::mouseMove(&f, QPoint(360, 300));
        QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(360, 300));
        QCOMPARE(f.pictureRect().topLeft(), QPoint(350, 290));
        QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(10, 10));  // outside: nothing moves
        QTest::mouseMove(&f, QPoint(100, 100));
        QCOMPARE(f.pictureRect().topLeft(), QPoint(350, 290));
    }
};

QTEST_MAIN(TestPictureForm)
#include "tst_pictureform.moc"
