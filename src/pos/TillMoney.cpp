/*
 * Formats till amounts to the sales document's decimals, and widens them only when the value
 * itself carries more digits.
 */
#include "pos/TillMoney.h"

#include "data/Amounts.h"
#include "data/DataSet.h"

namespace kv {

QString TillMoney(double value, int decimals) {
    const QString shortest = NumberText(value);
    // Counts the decimals of the shortest text. 3.456 has 3, so at 2 decimals it stays 3.456. 5.5
    // has 1, so it is padded to 5.50.
    const int own = shortest.contains(QLatin1Char('.')) ? int(shortest.size() - shortest.indexOf(QLatin1Char('.')) - 1) : 0;
    return own > decimals ? shortest : Fixed(decimals, value);
}

QString TillMoney(const QString& text, int decimals) {
    return text.trimmed().isEmpty() ? QString() : TillMoney(ParseMoney(text), decimals);
}

QString TillMoneyFormat(int decimals) {
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
}

}  // namespace kv
