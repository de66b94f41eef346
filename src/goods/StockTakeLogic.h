#pragma once
// Stock takes without widgets: a count of the goods of chosen categories (or all), a
// count sheet, counts entered by code (repeated scans add up), the differences with
// their value at cost, and the verification that sets the stock to the counts as one
// all-or-nothing change (a reset undoes it).

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv {

struct TReportDefinition;

inline constexpr const char* kStockTakeUnverified = "未审核";
inline constexpr const char* kStockTakeVerified = "已审核";

// A category picked for the count: its caption and the condition on ENDPRODUCT_TYPE_ID
// (the category and everything below it). No category: every goods.
struct StockTakeCategory {
    QString name;
    QString condition;
};

// A new stock take dated `date` listing the goods of the categories with their stock
// and cost now; its record id. Throws on a failed write (nothing is kept).
QString CreateStockTake(const QList<StockTakeCategory>& categories, const QDate& date, const QString& user);
// Adds the goods of one more category that the sheet lacks; how many were added.
int AddStockTakeCategory(const QString& checkRecordId, const StockTakeCategory& category, const QString& user);

// Adds a counted quantity to the line of the code. Empty on success, else the refusal.
QString EnterCount(const QString& checkRecordId, const QString& code, double quantity, const QString& user);

// "编码 名称" of the listed goods that were not counted.
QStringList UncountedGoods(const QString& checkRecordId);

struct StockTakeTotals {
    int lines = 0, counted = 0;
    double diffMoney = 0;  // value of the differences at cost, counted lines only
};
StockTakeTotals StockTakeSummary(const QString& checkRecordId);

// The lines' statement for the window and the report: book stock (the goods' stock now
// while unverified, as it was when verified), count, difference and its value.
QString StockTakeLinesSql(const QString& checkRecordId);
QString StockTakeStatus(const QString& checkRecordId);

// Sets each counted goods' stock to its count (uncounted goods keep theirs) and
// records the differences, all or nothing. Empty on success, else the message.
QString VerifyStockTake(const QString& checkRecordId, const QString& user, const QDate& date);
// Undoes a verified stock take's stock changes, all or nothing.
QString ResetStockTake(const QString& checkRecordId, const QString& user, const QDate& date);

// The count sheet (count column left blank) and the stock-take report.
TReportDefinition StockTakeSheetReport(const QString& heading);
TReportDefinition StockTakeReport(const QString& heading, bool currencyRight);

}  // namespace kv
