/*
 * Builds and runs the purchase query statements. BuildPurchaseFilter turns trimmed filter fields
 * into an AND-joined condition plus a heading, and refuses a bad date. PurchaseQuerySql adds that
 * condition to the stock detail/master join, which also computes a gain column. LoadGoodsMovement
 * runs four passes for one goods item — purchases, purchase returns, sales and sale returns —
 * totals their quantities, and formats the net with GoodsMovementNetText.
 */
#include "purchasing/PurchaseQueryLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QDate>

namespace kv {
namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
QString S(const char* s) { return QString::fromUtf8(s); }

// Decimals the text of a number shows.
int decimalsOf(double v) {
    // A number is rounded to 8 places and the trailing zeros are dropped. A text such as
    // 2.50000000 gives 1, and 3.00000000 gives 0.
    const QString t = RoundText(8, S("四舍五入"), v);
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0) return 0;
    int n = int(t.size()) - dot - 1;
    while (n > 0 && t.at(dot + n) == QLatin1Char('0')) --n;
    return n;
}
}  // namespace

std::optional<PurchaseFilterResult> BuildPurchaseFilter(const PurchaseFilter& f, QString* badField) {
    const QString state = f.state.trimmed(), start = f.startDate.trimmed(), end = f.endDate.trimmed(),
                  name = f.goodsName.trimmed(), provider = f.providerName.trimmed(), id = f.goodsId.trimmed();
    // An empty date is allowed; a bad one names its field through badField when one is given.
    const auto dateOk = [&](const QString& text, const char* field) {
        if (text.isEmpty() || CheckDateText(text, S("日期"))) return true;
        if (badField) *badField = S(field);
        return false;
    };
    // The start date is checked first, so when both are bad, badField names the start date.
    if (!dateOk(start, "起始日期") || !dateOk(end, "终止日期")) return std::nullopt;
    QStringList parts;
    if (!state.isEmpty()) parts << S("B.STATUS = ") + Quoted(state);
    if (!start.isEmpty()) parts << S("B.BILL_DATE >=") + DateLiteral(start);
    if (!end.isEmpty()) parts << S("B.BILL_DATE <=") + DateLiteral(end);
    // The text is escaped into a hand-quoted contains pattern, so abc becomes '%abc%'.
    if (!name.isEmpty()) parts << S("A.ENDPRODUCT_NAME LIKE '%") + Escaped(name) + S("%'");
    if (!provider.isEmpty()) parts << S("B.PROVIDER_NAME LIKE '%") + Escaped(provider) + S("%'");
    if (!id.isEmpty()) parts << S("A.ENDPRODUCT_ID LIKE '%") + Escaped(id) + S("%'");
    PurchaseFilterResult r;
    // When no field is filled, the condition is empty.
    r.condition = parts.join(S(" AND "));
    // Only the dates and state go into the heading, so start 2024-01-01 with state X gives
    // "起始日期:2024-01-01 单据状态:X".
    if (!start.isEmpty()) r.heading += S("起始日期:") + start + QLatin1Char(' ');
    if (!end.isEmpty()) r.heading += S("终止日期:") + end + QLatin1Char(' ');
    if (!state.isEmpty()) r.heading += S("单据状态:") + state;
    return r;
}

QString PurchaseQuerySql(const QString& filter, const QString& category) {
    // A return line is valued at its own cost price; an empty value counts as 0 so
    // that one empty column does not empty the profit.
    QString sql = S("SELECT A.*,B.BILL_ID,B.BILL_TYPE,B.BILL_DATE,B.PROVIDER_ID,B.PROVIDER_NAME,B.EMPLOYEE_NAME,B.STATUS,"
                    "B.VERIFY_NAME,B.VERIFY_DATE,((COALESCE(A.STOCK_DETAIL_MONEY,0) - (COALESCE(A.STOCK_COST_PRICE,0) * "
                    "COALESCE(A.STOCK_NUMBER,0))) +  (COALESCE(A.RETURN_NUMBER,0) * COALESCE(A.RETURN_COST_PRICE,0) - "
                    "COALESCE(A.RETURN_DETAIL_MONEY,0)))  AS STOCK_GAIN_MONEY  FROM KV_STOCK_DETAIL_TABLE A,"
                    "KV_STOCK_MASTER_TABLE B WHERE A.BILL_RECORD_ID = B.BILL_RECORD_ID ");
    // The join condition always leads, so each extra part is joined with AND; a blank category
    // adds nothing.
    if (!filter.isEmpty()) sql += S(" AND ") + filter;
    if (!category.trimmed().isEmpty()) sql += S(" AND ") + category;
    return sql + S(" ORDER BY B.BILL_DATE,B.BILL_ID,A.ENDPRODUCT_ID");
}

QString GoodsMovementNetText(double stock, double sell) {
    // The result takes the larger decimal count of the two, capped at 8. Stock 10.5 and sell 3.25
    // give 2 places, printing 7.25.
    const int decimals = std::min(8, std::max(decimalsOf(stock), decimalsOf(sell)));
    return S("入出库数量合计: ") + RoundText(decimals, S("四舍五入"), stock - sell);
}

GoodsMovement LoadGoodsMovement(const QString& goodsId, const QString& goodsName, const QString& extra, ProgressSink* progress) {
    // The goods must match both code and name.
    const QString goods = S("A.ENDPRODUCT_ID = ") + Quoted(goodsId) + S(" AND  A.ENDPRODUCT_NAME = ") + Quoted(goodsName);
    // Each pass gives rows of the list's shape, so the find's conditions on the list's
    // columns hold for purchases and sales alike; returns come negated.
    const QString stockHead =
        S("SELECT B.BILL_RECORD_ID AS RECORD_ID,A.DETAIL_RECORD_ID AS DETAIL_ID,'%1' AS BILL_TYPE,B.BILL_ID AS BILL_ID,"
          "B.BILL_DATE AS BILL_DATE,%2 AS STOCK_NUMBER,%3 AS STOCK_MONEY,CAST(NULL AS REAL) AS SELL_NUMBER,CAST(NULL AS REAL) AS SELL_MONEY "
          "FROM KV_STOCK_DETAIL_TABLE A,KV_STOCK_MASTER_TABLE B WHERE A.BILL_RECORD_ID = B.BILL_RECORD_ID  AND "
          "B.STATUS = '已审核' AND B.BILL_TYPE = '%4' AND ");
    // Goods sold on credit left the shelf as surely as those paid for.
    const QString sellHead =
        S("SELECT B.SELL_RECORD_ID AS RECORD_ID,A.DETAIL_RECORD_ID AS DETAIL_ID,%1 AS BILL_TYPE,B.SELL_ID AS BILL_ID,"
          "B.SELL_DATE AS BILL_DATE,CAST(NULL AS REAL) AS STOCK_NUMBER,CAST(NULL AS REAL) AS STOCK_MONEY,%2 AS SELL_NUMBER,%3 AS SELL_MONEY "
          "FROM KV_POS_DETAIL_TABLE A,KV_POS_MASTER_TABLE B WHERE A.SELL_RECORD_ID = B.SELL_RECORD_ID  AND "
          "B.STATUS IN ('已结帐','赊帐') AND B.SELL_TYPE %4 AND ");
    // Order matters: the first two passes are marked as stock rows. The sale pass keeps each
    // bill's own type, and the return pass labels every non-sale type as a sale return.
    const QStringList passes = {
        stockHead.arg(S("商品采购"), S("A.STOCK_NUMBER"), S("A.STOCK_MONEY"), S("商品采购入库单")),
        stockHead.arg(S("采购退货"), S("-A.RETURN_NUMBER"), S("-A.RETURN_MONEY"), S("商品采购退货单")),
        sellHead.arg(S("B.SELL_TYPE"), S("A.SELL_NUMBER"), S("A.SELL_MONEY"), S("= '商品销售'")),
        sellHead.arg(S("'销售退货'"), S("-A.RETURN_NUMBER"), S("-A.RETURN_MONEY"), S("<> '商品销售'"))};
    // The extra condition applies to the outer aliased select M, so it refers to the unified
    // column names.
    const QString where = extra.trimmed().isEmpty() ? QString() : S(" WHERE ") + extra;
    GoodsMovement m;
    NoProgress quiet;
    // Without a sink, a local NoProgress takes the calls.
    ProgressSink& p = progress ? *progress : quiet;
    ProgressRun shown(p);
    p.setStepCount(int(passes.size()));
    for (int i = 0; i < passes.size(); ++i) {
        p.setStep(i);
        // Each pass ends in AND, so the goods condition completes its WHERE.
        Statement st = Database::main().prepare(S("SELECT * FROM (") + passes[i] + goods + S(") M") + where +
                                                    S(" ORDER BY BILL_ID,BILL_DATE"),
                                                false);
        while (st.next()) {
            GoodsMovementRow r;
            // Master and detail ids are joined to form one key per line.
            r.recordId = st.value(0).toString() + st.value(1).toString();
            r.billType = st.value(2).toString();
            r.billId = st.value(3).toString();
            r.billDate = st.value(4).toString();
            // Each pass leaves the other side's quantity and money columns NULL.
            r.stockNumber = st.value(5).toDouble();
            r.stockMoney = st.value(6).toDouble();
            r.sellNumber = st.value(7).toDouble();
            r.sellMoney = st.value(8).toDouble();
            r.stock = i < 2;
            // Returns were negated in SQL, so they reduce these totals.
            m.stockNumber += r.stockNumber;
            m.sellNumber += r.sellNumber;
            m.rows.push_back(r);
        }
    }
    m.netText = GoodsMovementNetText(m.stockNumber, m.sellNumber);
    return m;
}

}  // namespace kv
