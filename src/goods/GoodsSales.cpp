#include "goods/GoodsSales.h"

#include "data/SqlText.h"

namespace kv {

namespace {
QString salesDateCondition(const QString& column, const QDate& from, const QDate& to) {
    return QLatin1Char(' ') + column + QStringLiteral(" <=") + DateLiteral(to) + QStringLiteral("  AND ") + column +
           QStringLiteral(" >=") + DateLiteral(from);
}
// The same on an expression: the dialect reads a date literal as a date only beside a
// column, so the stored form is written.
QString storedDateCondition(const QString& expression, const QDate& from, const QDate& to) {
    return QLatin1Char(' ') + expression + QStringLiteral(" <=") + Quoted(to.toString(Qt::ISODate)) + QStringLiteral("  AND ") +
           expression + QStringLiteral(" >=") + Quoted(from.toString(Qt::ISODate));
}
// The column's own text as an expression: no engine reads it from an index on the
// column, and both engines take it (a unary plus on text is refused by the server).
QString unindexed(const QString& column) { return column + QStringLiteral(" || ''"); }
}  // namespace

QString SettledLinesInRange(const QString& alias, const QDate& from, const QDate& to, bool goodsOrder) {
    // Off the date index the engine stays on the goods-ordered covering index; on it a
    // few days are read from the date-ordered one.
    const QString date = alias + QStringLiteral("SELL_DATE");
    return QStringLiteral("((") + (goodsOrder ? storedDateCondition(unindexed(date), from, to) : salesDateCondition(date, from, to)) + QStringLiteral(") OR (") + date +
           QStringLiteral(" IS NULL AND ") + unindexed(alias + QStringLiteral("SELL_RECORD_ID")) +
           QStringLiteral(" IN(SELECT SELL_RECORD_ID FROM KV_POS_MASTER_TABLE WHERE ") +
           salesDateCondition(QStringLiteral("SELL_DATE"), from, to) + QStringLiteral(")))");
}

}  // namespace kv
