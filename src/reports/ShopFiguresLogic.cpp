/*
 * Gathers the chart window's figures for one day from both the kept ticket tables and the open
 * sell tables. LoadShopFigures runs a series of SQL queries through eachRow, each limited to paid
 * tickets by kPaid, and adds every row into hourly totals, per-day sales and margin, member and
 * other sales, and per-goods sums that are then folded into per-type sums. Amounts are added up
 * unrounded and rounded to cents only once, at the end, after top has ranked goods and types.
 * ShownHours and HourOfTime work on the figures and the ticket times the loader reads.
 */
#include "reports/ShopFiguresLogic.h"

#include "data/Database.h"
#include "data/SqlText.h"
#include "reports/ReportsLogic.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Paid and credit tickets count; one still being rung up does not.
const QString kPaid = QStringLiteral("(M.STATUS IS NULL OR M.STATUS <> '未结帐')");

// A NULL column, as a SUM over no matching rows gives, reads as 0, so the sell-minus-return
// differences below stay plain numbers.
double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
// Rounds to two decimals through whole cents, e.g. 3.456 gives round(345.6) = 346, so 3.46.
double cents(double v) { return std::round(v * 100.0) / 100.0; }

// Inclusive at both ends, so a range from D-29 to D covers exactly 30 dates.
QString between(const QString& column, const QDate& from, const QDate& to) {
    return column + QStringLiteral(" >= ") + DateLiteral(from) + QStringLiteral(" AND ") + column + QStringLiteral(" <= ") +
           DateLiteral(to);
}

// Prepares the SQL on the main database and calls f once per row with the open statement, so f
// reads columns by their position in the SELECT list.
template <typename F>
void eachRow(const QString& sql, F&& f) {
    Statement st = Database::main().prepare(sql);
    while (st.next()) f(st);
}

// Totals for one goods across both detail tables, net of returns; cost is summed from unit cost
// times quantity.
struct GoodsSums {
    QString id, name, type;
    double sales = 0, cost = 0;
};

// Works on its own copy, so the caller's list keeps its order. Sorts descending by margin or by
// sales, equal values ordered by ascending id, e.g. sales 80 (C), 50 (B), 50 (A) come out C, A, B;
// stable_sort keeps input order only when both value and id tie.
QVector<RankedFigure> top(QVector<RankedFigure> all, bool byMargin) {
    std::stable_sort(all.begin(), all.end(), [byMargin](const RankedFigure& a, const RankedFigure& b) {
        const double x = byMargin ? a.margin : a.sales, y = byMargin ? b.margin : b.sales;
        if (x != y) return x > y;
        return a.id < b.id;
    });
    // A list shorter than kTopCount is returned whole.
    if (all.size() > kTopCount) all.resize(kTopCount);
    return all;
}

}  // namespace

// Takes the digits before the first colon: " 09:30" gives 9, "23:59:59" gives 23; ":30" (colon at
// 0), "930" (no colon), "24:00" and "ab:10" all give -1.
int HourOfTime(const QString& timeText) {
    const QString t = timeText.trimmed();
    const int colon = t.indexOf(QLatin1Char(':'));
    if (colon <= 0) return -1;
    bool ok = false;
    const int h = t.left(colon).toInt(&ok);
    return ok && h >= 0 && h < 24 ? h : -1;
}

// Starts at 8..21 and only widens, never narrows: sales at 7 and 22 give {7, 22}, while sales only
// at 10 still give {8, 21}. A negative hour, as refunds can make, is non-zero and so widens the
// range too.
std::pair<int, int> ShownHours(const ShopFigures& f) {
    int first = 8, last = 21;
    for (int h = 0; h < 24; ++h) {
        if (f.todayByHour.value(h) == 0 && f.lastWeekByHour.value(h) == 0) continue;
        first = std::min(first, h);
        last = std::max(last, h);
    }
    return {first, last};
}

ShopFigures LoadShopFigures(const QDate& day) {
    ShopFigures f;
    f.day = day;
    // Sized to 24 up front so the [h] additions below stay in range; HourOfTime returns only -1 or
    // 0..23, and -1 is skipped.
    f.todayByHour.fill(0, 24);
    f.lastWeekByHour.fill(0, 24);
    // The window ends on the day itself: for day D it starts at D-29, giving kFigureDays dates.
    const QDate from = day.addDays(1 - kFigureDays);
    const QDate weekAgo = day.addDays(-7);

    // Hours of today and of the same weekday a week before, from both ticket tables.
    for (const char* table : {"KV_POS_MASTER_TABLE", "KV_POS_SELL_MASTER_TABLE"})
        eachRow(QStringLiteral("SELECT M.SELL_DATE, M.SELL_TIME, M.SELL_TOTAL_REAL_MONEY, M.RETURN_TOTAL_REAL_MONEY FROM %1 M WHERE "
                               "(M.SELL_DATE = %2 OR M.SELL_DATE = %3) AND %4")
                    .arg(QString::fromLatin1(table), DateLiteral(day), DateLiteral(weekAgo), kPaid),
                [&](Statement& st) {
                    const int h = HourOfTime(st.value(1).toString());
                    if (h < 0) return;
                    // Net of refunds. The query selected only the day and the week-before date, so
                    // a row whose date text is not the day's ISO form is added to the week-before
                    // hours.
                    const double amount = num(st.value(2)) - num(st.value(3));
                    (st.value(0).toString() == day.toString(Qt::ISODate) ? f.todayByHour : f.lastWeekByHour)[h] += amount;
                });

    // Days: the tickets' amounts and members' share; the cost of kept tickets is on the
    // ticket, that of open tickets on their lines.
    QHash<QString, DayFigure> days;
    // Every date in the window is seeded with zeros, so days with no tickets still appear, and the
    // lookups below drop rows for dates outside the window.
    for (int i = 0; i < kFigureDays; ++i) {
        DayFigure d;
        d.date = from.addDays(i);
        days.insert(d.date.toString(Qt::ISODate), d);
    }
    for (const char* table : {"KV_POS_MASTER_TABLE", "KV_POS_SELL_MASTER_TABLE"}) {
        // Only the kept table carries usable cost on the ticket; open tickets get their cost from
        // their lines in the next query.
        const bool kept = QLatin1String(table) == QLatin1String("KV_POS_MASTER_TABLE");
        eachRow(QStringLiteral("SELECT M.SELL_DATE, SUM(M.SELL_TOTAL_REAL_MONEY), SUM(M.RETURN_TOTAL_REAL_MONEY), "
                               "SUM(M.SELL_COST_MONEY), SUM(M.RETURN_COST_MONEY), SUM(CASE WHEN M.CLIENT_ID <> '' THEN "
                               "M.SELL_TOTAL_REAL_MONEY ELSE 0 END), SUM(CASE WHEN M.CLIENT_ID <> '' THEN M.RETURN_TOTAL_REAL_MONEY "
                               "ELSE 0 END) FROM %1 M WHERE %2 AND %3 GROUP BY M.SELL_DATE")
                    .arg(QString::fromLatin1(table), between(QStringLiteral("M.SELL_DATE"), from, day), kPaid),
                [&](Statement& st) {
                    auto it = days.find(st.value(0).toString());
                    if (it == days.end()) return;
                    const double sales = num(st.value(1)) - num(st.value(2));
                    it->sales += sales;
                    // Kept ticket: sales 100, sell cost 70, return cost 10 give margin 100 - 60 =
                    // 40. Open ticket: margin starts as the full sales and is lowered by the line
                    // cost query below.
                    if (kept) it->margin += sales - (num(st.value(3)) - num(st.value(4)));
                    else it->margin += sales;
                    // Sales on tickets with a non-empty CLIENT_ID; the rest goes to otherSales, so
                    // the two always add up to the window's total sales, e.g. 100 with 30 member
                    // gives 70 other.
                    const double member = num(st.value(5)) - num(st.value(6));
                    f.memberSales += member;
                    f.otherSales += sales - member;
                });
    }
    // Cost of the open tickets' lines per date, joined to their ticket for its date and paid
    // status, subtracted from the margin that the loop above started at full sales.
    eachRow(QStringLiteral("SELECT M.SELL_DATE, SUM(D.SELL_COST_PRICE * D.SELL_NUMBER), SUM(D.RETURN_COST_PRICE * D.RETURN_NUMBER) FROM "
                           "KV_POS_SELL_DETAIL_TABLE D, KV_POS_SELL_MASTER_TABLE M WHERE D.SELL_RECORD_ID = M.SELL_RECORD_ID AND %1 "
                           "AND %2 GROUP BY M.SELL_DATE")
                .arg(between(QStringLiteral("M.SELL_DATE"), from, day), kPaid),
            [&](Statement& st) {
                auto it = days.find(st.value(0).toString());
                if (it != days.end()) it->margin -= num(st.value(1)) - num(st.value(2));
            });
    // Walks the dates rather than the hash, whose order is undefined, so days come out oldest
    // first.
    for (int i = 0; i < kFigureDays; ++i) {
        DayFigure d = days.value(from.addDays(i).toString(Qt::ISODate));
        d.sales = cents(d.sales);
        d.margin = cents(d.margin);
        f.days << d;
    }

    // Goods over the days: kept lines by their own date, and the open tickets' lines.
    QHash<QString, GoodsSums> goods;
    // Keyed by id and name joined with a NUL character: the same id under two names counts as two
    // goods, and matching rows from the two detail tables merge. The type is set from the first
    // row that gives a non-empty one. Columns expected: id, name, type, sell money, return money,
    // sell cost, return cost.
    const auto addGoods = [&](Statement& st) {
        const QString id = st.value(0).toString(), name = st.value(1).toString();
        GoodsSums& g = goods[id + QChar(0) + name];
        g.id = id;
        g.name = name;
        if (g.type.isEmpty()) g.type = st.value(2).toString();
        g.sales += num(st.value(3)) - num(st.value(4));
        g.cost += num(st.value(5)) - num(st.value(6));
    };
    // One shared list of sums, so both goods queries give the column positions addGoods reads.
    const QString sums = QStringLiteral("SUM(A.SELL_REAL_MONEY), SUM(A.RETURN_REAL_MONEY), SUM(A.SELL_COST_PRICE * A.SELL_NUMBER), "
                                        "SUM(A.RETURN_COST_PRICE * A.RETURN_NUMBER)");
    // Kept lines in the window, as selected by SettledLinesInRange for the "A." alias.
    eachRow(QStringLiteral("SELECT A.ENDPRODUCT_ID, A.ENDPRODUCT_NAME, MAX(A.ENDPRODUCT_TYPE_ID), %1 FROM KV_POS_DETAIL_TABLE A WHERE %2 "
                           "GROUP BY A.ENDPRODUCT_ID, A.ENDPRODUCT_NAME")
                .arg(sums, SettledLinesInRange(QStringLiteral("A."), from, day, false)),
            addGoods);
    // Open tickets' lines, joined to their ticket for its date and paid status.
    eachRow(QStringLiteral("SELECT A.ENDPRODUCT_ID, A.ENDPRODUCT_NAME, MAX(A.ENDPRODUCT_TYPE_ID), %1 FROM KV_POS_SELL_DETAIL_TABLE A, "
                           "KV_POS_SELL_MASTER_TABLE M WHERE A.SELL_RECORD_ID = M.SELL_RECORD_ID AND %2 AND %3 "
                           "GROUP BY A.ENDPRODUCT_ID, A.ENDPRODUCT_NAME")
                .arg(sums, between(QStringLiteral("M.SELL_DATE"), from, day), kPaid),
            addGoods);

    // Type id to display name from the goods type catalogue.
    QHash<QString, QString> typeNames;
    eachRow(QStringLiteral("SELECT ENDPRODUCT_TYPE_ID, ENDPRODUCT_TYPE_NAME FROM BOM_ENDPRODUCT_TYPE_TABLE"),
            [&](Statement& st) { typeNames.insert(st.value(0).toString(), st.value(1).toString()); });
    QVector<RankedFigure> rankedGoods;
    QHash<QString, RankedFigure> types;
    // Each goods is ranked on its own and also adds its unrounded sums to its type. A type missing
    // from the catalogue is shown by its id, and an empty type by a fixed label.
    for (const GoodsSums& g : std::as_const(goods)) {
        // Margin is sales less cost, rounded after the subtraction.
        rankedGoods << RankedFigure{g.id, g.name, cents(g.sales), cents(g.sales - g.cost)};
        RankedFigure& t = types[g.type];
        t.id = g.type;
        t.name = typeNames.value(g.type, g.type.isEmpty() ? QStringLiteral("未分类") : g.type);
        t.sales += g.sales;
        t.margin += g.sales - g.cost;
    }
    QVector<RankedFigure> rankedTypes;
    // Type totals are rounded only here, after summing, so they need not equal the sum of their
    // goods' rounded figures.
    for (RankedFigure t : std::as_const(types)) {
        t.sales = cents(t.sales);
        t.margin = cents(t.margin);
        rankedTypes << t;
    }
    // The same two lists are ranked twice; top takes copies, so each ranking starts from the
    // unsorted list.
    f.topGoodsBySales = top(rankedGoods, false);
    f.topGoodsByMargin = top(rankedGoods, true);
    f.topTypesBySales = top(rankedTypes, false);
    f.topTypesByMargin = top(rankedTypes, true);
    // Hours and member shares are rounded last, once every row has been added.
    for (double& v : f.todayByHour) v = cents(v);
    for (double& v : f.lastWeekByHour) v = cents(v);
    f.memberSales = cents(f.memberSales);
    f.otherSales = cents(f.otherSales);
    return f;
}

}  // namespace kv
