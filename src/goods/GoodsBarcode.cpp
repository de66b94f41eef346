/*
 * Checks EAN-13 digits and has libzint turn a valid code into vector bars and text. It then paints
 * that vector scaled into a box, or writes the kNotEan13 words when there is nothing to draw.
 */
#include "goods/GoodsBarcode.h"

#include <QFont>
#include <QPainter>
#include <zint.h>

namespace kv {

QChar Ean13CheckDigit(const QString& twelve) {
    if (twelve.size() != 12) return {};
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const QChar c = twelve.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
        // Weights alternate 1, 3 from the first digit. For 400638133393 the sum is 89 and the
        // check digit is (10 - 9) % 10 = 1; a sum ending in 0 gives 0 through the outer modulo.
        sum += (c.unicode() - '0') * (i % 2 ? 3 : 1);
    }
    return QChar('0' + (10 - sum % 10) % 10);
}

bool IsValidEan13(const QString& code) {
    if (code.size() != 13) return false;
    const QChar check = Ean13CheckDigit(code.left(12));
    // Without the null test, a prefix with a non-digit would match a thirteenth character of
    // U+0000.
    return !check.isNull() && check == code.at(12);
}

Ean13Symbol EncodeEan13(const QString& code) {
    Ean13Symbol out;
    if (!IsValidEan13(code)) return out;
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol) return out;
    symbol->symbology = BARCODE_EANX;
    symbol->height = 32;
    symbol->show_hrt = 1;
    const QByteArray data = code.toLatin1();
    // Results below ZINT_ERROR are only warnings and still give a symbol.
    if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) < ZINT_ERROR &&
        ZBarcode_Buffer_Vector(symbol, 0) < ZINT_ERROR && symbol->vector) {
        for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) out.bars << QRectF(r->x, r->y, r->width, r->height);
        for (zint_vector_string* s = symbol->vector->strings; s; s = s->next)
            out.texts << Ean13Text{QPointF(s->x, s->y), s->fsize,
                                   QString::fromLatin1(reinterpret_cast<const char*>(s->text), s->length)};
        out.size = QSizeF(symbol->vector->width, symbol->vector->height);
        out.valid = !out.bars.isEmpty();
    }
    // Reached on every path after a successful create, so the zint symbol is freed even when
    // encoding failed.
    ZBarcode_Delete(symbol);
    return out;
}

void PaintEan13(QPainter& painter, const QRectF& box, const QString& code) {
    const Ean13Symbol s = EncodeEan13(code);
    painter.save();
    if (!s.valid || s.size.isEmpty()) {
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(kNotEan13));
        painter.restore();
        return;
    }
    // Stretched into the label field, as the labels always were.
    const double sx = box.width() / s.size.width();
    const double sy = box.height() / s.size.height();
    // No pen while drawing bars, so each rectangle is filled without an outline widening it; the
    // black pen returns for the digits.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& r : s.bars) painter.drawRect(QRectF(box.left() + r.x() * sx, box.top() + r.y() * sy, r.width() * sx, r.height() * sy));
    painter.setPen(Qt::black);
    for (const Ean13Text& t : s.texts) {
        QFont f = painter.font();
        // Text scales by the vertical factor only and is kept at one pixel or more.
        f.setPixelSize(qMax(1, int(t.size * sy)));
        painter.setFont(f);
        const QFontMetricsF m(f);
        const double w = m.horizontalAdvance(t.text);
        // The x of each string is its centre, so half the measured width is taken off; y serves as
        // the baseline.
        painter.drawText(QPointF(box.left() + t.centre.x() * sx - w / 2, box.top() + t.centre.y() * sy), t.text);
    }
    painter.restore();
}

}  // namespace kv
