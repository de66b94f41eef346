// Draws the program's icon in the hicolor theme sizes: a red rounded square with the
// shop's first character in white. Run at build time on the offscreen platform.
//
//   make-icons OUTDIR   -> OUTDIR/<n>x<n>/apps/kvshop.png

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icons OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const qreal m = size / 16.0;
        QPainterPath square;
        square.addRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), size / 6.0, size / 6.0);
        p.fillPath(square, QColor(0xc6, 0x28, 0x28));
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setBold(true);
        font.setPixelSize(qMax(8, int(size * 0.68)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, -size * 0.03, size, size), Qt::AlignCenter, QStringLiteral("丰"));
        p.end();
        const QString dir = out + QStringLiteral("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/kvshop.png"))) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
