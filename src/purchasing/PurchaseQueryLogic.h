#pragma once
// The purchase data query and one goods item's movement, without widgets.

#include "data/Progress.h"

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
    bool stock = true;  // a purchase or purchase return (else a sale or customer return)
};
struct GoodsMovement {
    std::vector<GoodsMovementRow> rows;
    double stockNumber = 0, sellNumber = 0;
    QString netText;  // "入出库数量合计: " and the net quantity
};
// The verified purchases and returns and the settled (or credit) sales and customer
// returns of one goods item, four passes shown as steps of the progress. The extra
// condition (from the find dialog, may be empty) is written on the list's columns:
// BILL_TYPE, BILL_ID, BILL_DATE, STOCK_NUMBER, STOCK_MONEY, SELL_NUMBER, SELL_MONEY.
GoodsMovement LoadGoodsMovement(const QString& goodsId, const QString& goodsName, const QString& extraCondition = {},
                                ProgressSink* progress = nullptr);
QString GoodsMovementNetText(double stockNumber, double sellNumber);

}  // namespace kv
