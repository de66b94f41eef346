#pragma once
// The shop's figures behind the chart window, without widgets: today's sales by hour
// beside the same weekday a week before, the last 30 days' sales and gross margin,
// the ten best goods and categories by sales and by margin over those days, and the
// members' share of the sales. Kept tickets and today's paid open tickets both count.

#include <QDate>
#include <QString>
#include <QVector>
#include <utility>

namespace kv {

struct DayFigure {
    QDate date;
    double sales = 0;   // amount received, less refunds
    double margin = 0;  // sales less the cost of the goods
};

struct RankedFigure {
    QString id, name;
    double sales = 0, margin = 0;
};

struct ShopFigures {
    QDate day;
    QVector<double> todayByHour, lastWeekByHour;  // 24 hours each
    QVector<DayFigure> days;                      // the 30 days up to the day, oldest first
    QVector<RankedFigure> topGoodsBySales, topGoodsByMargin, topTypesBySales, topTypesByMargin;
    double memberSales = 0, otherSales = 0;       // over the 30 days
};

inline constexpr int kFigureDays = 30;
inline constexpr int kTopCount = 10;

ShopFigures LoadShopFigures(const QDate& day);

// The hours the hour chart shows: the shop's usual 8 to 21 o'clock, widened to every
// hour with sales on either day (24 labels do not fit a chart's width).
std::pair<int, int> ShownHours(const ShopFigures& figures);

// The hour of a ticket's time text ("hh:mm" or "hh:mm:ss"); -1 when it has none.
int HourOfTime(const QString& timeText);

}  // namespace kv
