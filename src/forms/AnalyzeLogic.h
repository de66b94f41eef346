#pragma once
// What the statistics windows share without a window: the heading of a statistic and
// the date-range condition of its SQL.

#include <QDate>
#include <QString>

namespace kv {

// "YYYY年MM月DD日".
QString ChineseDateText(const QDate& date);

// "统计范围：" + from + " --- " + to, the dates as "YYYY年MM月DD日"; with a category its
// name and two blanks come right after "统计范围：".
QString StatisticsHeading(const QDate& from, const QDate& to, const QString& category = {});

// column >= 'MM/DD/YYYY' AND column <= 'MM/DD/YYYY': both days included.
QString DateRangeCondition(const QString& column, const QDate& from, const QDate& to);

}  // namespace kv
