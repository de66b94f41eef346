#pragma once
// Stock-in and stock-return documents without widgets: which columns a kind uses,
// the line arithmetic, the header totals and the refusals.

#include "data/GoodsStock.h"
#include "purchasing/StockVerifyLogic.h"

#include <QDate>
#include <QString>

namespace kv {

// The columns a document kind writes: a return mirrors the stock-in columns.
struct StockColumns {
    QString billType, planType, prefix;  // "B" or "C" record ids
    QString autoSwitch;                  // automatic numbering setting
    QString number, price, costPrice, money, tax, detail;          // line
    QString headMoney, headTax, headShould, headAlready, headOwe, headCost;  // header
    QString moneyType, moneyAmount;      // payment ("付款单据", PAY_MONEY) or receipt
};
const StockColumns& StockColumnsOf(StockBillKind kind);

class TKVQuery;
class TDataSet;

// The rules a document's head and lines are saved by, the same in the document window
// and wherever a document is entered: the fields and their checks (a number of blanks
// is no number), the provider and goods on file, the values of a new row and of an
// edit. A new head is dated today; a number typed by hand starts as two blanks for the
// user to type over, one numbered automatically is drawn at the save.
void SetUpStockBillHead(TKVQuery& head, StockBillKind kind, const QString& user, const QDate& today);
void SetUpStockBillLines(TKVQuery& lines, TKVQuery& head, StockBillKind kind, const QString& user, const QDate& today);

// The purchase money rounding: KV_DECIMAL_TABLE's "商品采购单据" entry.
Rounding PurchaseRounding();

// Line arithmetic as it is typed; results rounded to 2 decimals in the mode.
struct StockLineAmounts {
    double number = 0, price = 0, money = 0, tax = 0, detail = 0;
    bool priceCleared = false;
};
// Quantity or price typed: money = price × number, detail = money − tax.
StockLineAmounts LineFromPrice(StockLineAmounts a, const QString& mode);
// Amount typed: price = money / number when the number is positive, else cleared.
StockLineAmounts LineFromMoney(StockLineAmounts a, const QString& mode);
// Tax typed: detail = money − tax.
StockLineAmounts LineFromTax(StockLineAmounts a, const QString& mode);
// Amount due typed: tax = money − detail.
StockLineAmounts LineFromDetail(StockLineAmounts a, const QString& mode);

// Writes the header's totals from its lines and money rows (sums rounded to the
// header decimals); no save checks, no status guard. False when the write failed.
bool RecomputeStockBillTotals(const QString& billRecordId, const Rounding& headRounding);

// Money rows (payments or receipts) that name the document.
bool StockBillHasMoneyRows(const QString& billRecordId);
inline constexpr const char* kStockBillHasMoney = "有该单据的付款记录,该单据不能被删除";

// The look-ups of the document's code and name fields: what is typed, found anywhere in
// the provider's code or name, or the goods' code or name (typed text quoted).
QString ProviderLookupSql(bool byName, const QString& typed);
QString GoodsLookupSql(bool byName, const QString& typed);
// The pair as taken from the files: Enter on it again moves on instead of looking up.
bool ProviderOnFile(const QString& id, const QString& name);
bool GoodsOnFile(const QString& id, const QString& name);

}  // namespace kv
