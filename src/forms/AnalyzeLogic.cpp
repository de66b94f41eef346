/*
 * Builds the heading text and the SQL date-range condition that the statistics windows share.
 * DateLiteral formats both ends of the condition, and both days are included by >= and <=.
 */
#include "forms/AnalyzeLogic.h"

#include "data/SqlText.h"

namespace kv {

QString ChineseDateText(const QDate& date) { return date.toString(QStringLiteral("yyyy年MM月dd日")); }

QString StatisticsHeading(const QDate& from, const QDate& to, const QString& category) {
    QString heading = QStringLiteral("统计范围：");
    if (!category.isEmpty()) heading += category + QStringLiteral("  ");
    return heading + ChineseDateText(from) + QStringLiteral(" --- ") + ChineseDateText(to);
}

QString DateRangeCondition(const QString& column, const QDate& from, const QDate& to) {
    return column + QStringLiteral(" >= ") + DateLiteral(from) + QStringLiteral(" AND ") + column + QStringLiteral(" <= ") +
           DateLiteral(to);
}

}  // namespace kv
