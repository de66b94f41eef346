#pragma once
// EAN-13 labels: libzint encodes the code, we paint its bars and digits.

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace kv {

inline constexpr const char* kNotEan13 = "不是有效的EAN-13条码";

// Thirteen digits whose last one is the check digit of the first twelve.
bool IsValidEan13(const QString& code);
// The check digit for twelve digits ('0'..'9'), or a null character for other text.
QChar Ean13CheckDigit(const QString& twelveDigits);

struct Ean13Text {
    QPointF centre;  // bottom centre of the text
    double size = 0;
    QString text;
};
// The symbol in zint's own units: bars, the human-readable digits and the whole size.
struct Ean13Symbol {
    bool valid = false;
    QList<QRectF> bars;
    QList<Ean13Text> texts;
    QSizeF size;
};
// Bar height 32 modules, as the labels use; invalid codes give an invalid symbol.
Ean13Symbol EncodeEan13(const QString& code);

// Draws the symbol stretched into the box, or the words "不是有效的EAN-13条码".
void PaintEan13(QPainter& painter, const QRectF& box, const QString& code);

}  // namespace kv
