#pragma once
// Verifying and resetting stock-in and stock-return documents: the document's
// status and every line's goods stock change together or not at all.

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv {

inline constexpr const char* kStockIntoBillType = "商品采购入库单";
inline constexpr const char* kStockReturnBillType = "商品采购退货单";
// "是": purchasing leaves the goods' cost prices alone.
inline constexpr const char* kPurchasePriceSwitch = "采购价格处理";

enum class StockBillKind { Into, Return };

struct StockVerifyOutcome {
    enum class Result {
        Done,         // status changed and every line applied
        Unchanged,    // already in the asked state (or no such document)
        LinesFailed,  // some line could not be applied: nothing was changed
        Failed        // the status could not be written: nothing was changed
    };
    Result result = Result::Unchanged;
    // One entry per failed line: code, name, unit and reason on four lines.
    QStringList failures;
    bool ok() const { return result == Result::Done || result == Result::Unchanged; }
    // The entries each followed by the dashed separator, as the information window lists them.
    QString text() const;
};

// The stored purchase switch: true when verification must not touch cost prices.
bool PurchaseKeepsCostPrice();
bool SavePurchaseKeepsCostPrice(bool keep);

StockBillKind StockBillKindOf(const QString& billRecordId);  // "C..." is a return

// Verify applies the lines to stock (stock-in adds, return takes out); reset takes
// them back. The whole document is one transaction: a line whose goods cannot be
// updated rolls back the status and every other line.
StockVerifyOutcome VerifyStockBill(const QString& billRecordId, bool keepCostPrice, const QString& userName,
                                   const QDate& today = QDate::currentDate());
StockVerifyOutcome ResetStockBill(const QString& billRecordId, bool keepCostPrice, const QString& userName,
                                  const QDate& today = QDate::currentDate());

// The same work without the enclosing transaction, each statement committed on
// its own: only for comparing timings in the benchmark.
StockVerifyOutcome VerifyStockBillStatementByStatement(const QString& billRecordId, bool keepCostPrice,
                                                       const QString& userName, const QDate& today);

inline constexpr const char* kStockLineNotFound =
    "商品资料数据库中没有与此商品编码、商品名称、商品单位完全相同商品资料，不能更新该商品现存数量";
inline constexpr const char* kStockLineUpdateFailed = "商品现存数量更新发生错误，不能更新该商品现存数量";
// After "序号" and the line number: the line has no value for the cost (verify only).
inline constexpr const char* kStockLineNoPrice = "的商品没有商品单价，不能审核该单据";
inline constexpr const char* kStockLineNoCostPrice = "的商品没有成本价格，不能审核该单据";

}  // namespace kv
