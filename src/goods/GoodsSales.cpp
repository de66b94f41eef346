#include "goods/GoodsSales.h"

#include "data/SqlText.h"

namespace kv {

namespace {
QString salesDateCondition(const QString& column, const QDate& from, const QDate& to) {
    return QLatin1Char(' ') + column + QStringLiteral(" <=") + DateLiteral(to) + QStringLiteral("  AND ") + column +
           QStringLiteral(" >=") + DateLiteral(from);
}
}  // namespace

QString SettledLinesInRange(const QString& alias, const QDate& from, const QDate& to, bool goodsOrder) {
    // With the unary plus the engine stays on the goods-ordered covering index; without
    // it a few days are read from the date-ordered one.
    const QString date = (goodsOrder ? QStringLiteral("+") : QString()) + alias + QStringLiteral("SELL_DATE");
    return QStringLiteral("((") + salesDateCondition(date, from, to) + QStringLiteral(") OR (") + alias +
           QStringLiteral("SELL_DATE IS NULL AND +") + alias +
           QStringLiteral("SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM KV_POS_MASTER_TABLE WHERE ") +
           salesDateCondition(QStringLiteral("SELL_DATE"), from, to) + QStringLiteral(")))");
}

}  // namespace kv
