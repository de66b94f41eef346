#pragma once
// The purchase data query and one goods item's movement, without widgets.

#include <QString>
#include <optional>
#include <vector>

namespace kv {

// The filter panel's texts; dates "YYYY-MM-DD".
struct PurchaseFilter {
    QString state, startDate, endDate, goodsName, providerName, goodsId;
};
struct PurchaseFilterResult {
    QString condition;  // joined with " AND ", empty for none
    QString heading;    // the print heading
};
// Nothing (after the date warning) when a date does not read; *badField names it
// ("起始日期" or "终止日期"). Typed texts are quoted.
std::optional<PurchaseFilterResult> BuildPurchaseFilter(const PurchaseFilter& filter, QString* badField = nullptr);
// The list statement: the lines joined with their heads, the profit of each line,
// then the filter and the category condition.
QString PurchaseQuerySql(const QString& filter, const QString& categoryCondition);

struct GoodsMovementRow {
    QString recordId, billType, billId, billDate;
    double stockNumber = 0, stockMoney = 0, sellNumber = 0, sellMoney = 0;
};
struct GoodsMovement {
    std::vector<GoodsMovementRow> rows;
    double stockNumber = 0, sellNumber = 0;
    QString netText;  // "入出库数量合计: " and the net quantity
};
// The verified purchases and returns and the settled (or credit) sales and customer
// returns of one goods item; extraCondition from the find dialog, may be empty.
GoodsMovement LoadGoodsMovement(const QString& goodsId, const QString& goodsName, const QString& extraCondition = {});
QString GoodsMovementNetText(double stockNumber, double sellNumber);

}  // namespace kv
