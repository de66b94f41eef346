#include "pos/ScaleBarcode.h"

#include <QtMath>

namespace kv {
namespace {

// The layouts, in one place: total length, and where the PLU and the values stand.
struct Layout {
    int length;
    int pluAt, pluLength;
    int amountAt, weightAt, valueLength;  // -1 when the code has no such value
};
constexpr Layout kLayouts[] = {
    {18, 2, 5, 7, 12, 5},
    {13, 2, 5, 7, 7, 5},  // one value: amount or weight, by the setting
};

bool allDigits(const QString& t) {
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !t.isEmpty();
}

}  // namespace

int ScaleCheckDigit(const QString& digits) {
    int sum = 0;
    bool three = true;  // the digit next to the check digit weighs 3
    for (int i = int(digits.size()) - 1; i >= 0; --i, three = !three) sum += digits[i].digitValue() * (three ? 3 : 1);
    return (10 - sum % 10) % 10;
}

std::optional<ScaleCode> ParseScaleCode(const QString& text, ScaleValue thirteen, QString* error) {
    if (!allDigits(text) || !text.startsWith(QLatin1Char('2'))) return std::nullopt;
    for (const Layout& l : kLayouts) {
        if (text.size() != l.length) continue;
        if (ScaleCheckDigit(text.left(l.length - 1)) != text.back().digitValue()) {
            if (error) *error = QStringLiteral("电子秤条码的校验位错误: ") + text;
            return std::nullopt;
        }
        ScaleCode c;
        c.plu = text.mid(l.pluAt, l.pluLength);
        const bool both = l.amountAt != l.weightAt;
        if (both || thirteen == ScaleValue::Amount) c.amount = text.mid(l.amountAt, l.valueLength).toInt() / 100.0;
        if (both || thirteen == ScaleValue::Weight) c.weightKg = text.mid(l.weightAt, l.valueLength).toInt() / 1000.0;
        return c;
    }
    return std::nullopt;
}

ScaleLine ScaleLineFor(const ScaleCode& code, double price) {
    ScaleLine line;
    if (code.weightKg) line.number = *code.weightKg;
    if (code.amount) line.money = *code.amount;
    if (!code.weightKg) line.number = price > 0 ? qRound(line.money / price * 1000) / 1000.0 : 1;
    if (!code.amount) line.money = qRound(line.number * price * 100) / 100.0;
    return line;
}

}  // namespace kv
