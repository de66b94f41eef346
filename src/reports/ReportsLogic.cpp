#include "reports/ReportsLogic.h"

#include "forms/AnalyzeLogic.h"
#include "data/SqlText.h"
#include "goods/GoodsSales.h"

namespace kv {

namespace {
QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

QString dateCondition(const QString& column, const QDate& from, const QDate& to) {
    return QLatin1Char(' ') + column + QStringLiteral(" <=") + DateLiteral(to) + QStringLiteral("  AND ") + column +
           QStringLiteral(" >=") + DateLiteral(from);
}

QString pick(const QStringList& orders, int choice) { return choice >= 0 && choice < orders.size() ? orders[choice] : QString(); }
}  // namespace

SelectionCheck CheckSelection(const QString& fromText, const QString& toText, bool goodsWindow, int scopeChoice, int sortChoice) {
    SelectionCheck c;
    const QString badDate = QStringLiteral("错误的日期格式，正确的日期格式是如：2000-12-28，它表示2000年12月28日");
    if (fromText.trimmed().isEmpty()) return {QStringLiteral("必须有统计起始日期"), 0};
    c.from = parseDate(fromText);
    if (!c.from.isValid()) return {badDate, 0};
    if (toText.trimmed().isEmpty()) return {QStringLiteral("必须有统计终止日期"), 1};
    c.to = parseDate(toText);
    if (!c.to.isValid()) return {badDate, 1};
    const int from = c.from.toString(QStringLiteral("yyyyMMdd")).toInt();
    const int to = c.to.toString(QStringLiteral("yyyyMMdd")).toInt();
    if (to - from < 0) return {QStringLiteral("起始日期必须小于终止日期"), 0};
    if (goodsWindow && scopeChoice < 0) return {QStringLiteral("必须选择统计范围"), 2};
    if (goodsWindow && sortChoice < 0) return {QStringLiteral("必须选择排序方式"), 2};
    return c;
}

ScopePart StatusPart(int choice) {
    if (choice == 0) return {QStringLiteral("单据状态：已审核"), QStringLiteral("STATUS = '已审核'")};
    if (choice == 1) return {QStringLiteral("单据状态：未审核"), QStringLiteral("STATUS = '未审核'")};
    return {};
}

ScopePart ProviderPart(const QString& name, const QString& code) {
    const QString n = name.trimmed(), c = code.trimmed();
    return {QStringLiteral("厂商名称：") + n + QStringLiteral("  ") + QStringLiteral("厂商编号：") + c,
            QStringLiteral("PROVIDER_NAME = ") + Quoted(n) + QStringLiteral(" AND ") + QStringLiteral("PROVIDER_ID = ") + Quoted(c)};
}

ScopePart RegionPart(const QString& regionName, const QString& regionCondition) {
    return {QStringLiteral("厂商区域：") + regionName, regionCondition};
}

ScopePart EmployeePart(const QString& name) {
    return {QStringLiteral("员工名称：") + name, QStringLiteral("EMPLOYEE_NAME = ") + Quoted(name)};
}

ScopePart CombineScope(const ScopePart& provider, const ScopePart& status) {
    if (provider.empty()) return status;
    if (status.empty()) return provider;
    return {provider.caption + QStringLiteral("  ") + status.caption, provider.condition + QStringLiteral(" AND ") + status.condition};
}

QStringList StatusChoices() { return {"统计状态是已审核", "统计状态是未审核", "全部统计"}; }
QStringList ProviderScopeChoices() { return {"统计全部厂商", "统计指定厂商", "统计指定厂商区域", "统计指定经办人员"}; }
QStringList PayReturnSortChoices() { return {"按收款金额排序", "按付款金额排序", "按厂商编号排序", "按厂商名称排序"}; }
QStringList PlanReturnSortChoices() {
    return {"按应付金额排序", "按已付金额排序", "按未付金额排序", "按应收金额排序", "按已收金额排序", "按未收金额排序", "按厂商编号排序", "按厂商名称排序"};
}
QStringList StockEndproductSortChoices() {
    return {"按销售数量排序", "按销售金额排序", "按退货数量排序", "按退货金额排序", "按商品编码排序", "按商品名称排序"};
}
QStringList SellEndproductSortChoices() {
    return {"按销售数量排序", "按销售金额排序", "按退货数量排序", "按退货金额排序", "按销售利润排序", "按销售成本排序", "按商品名称排序", "按商品编码排序"};
}
QStringList GoodsScopeChoices() { return {"统计全部商品", "统计指定类别商品"}; }

QString ReportHeading(const QStringList& captions, const QDate& from, const QDate& to) {
    QStringList shown;
    for (const QString& c : captions)
        if (!c.isEmpty()) shown << c;
    const QString scope = shown.isEmpty() ? QString() : QStringLiteral("统计范围：") + shown.join(QStringLiteral("  "));
    return scope + QStringLiteral("  ") + ChineseDateText(from) + QStringLiteral(" --- ") + ChineseDateText(to);
}

QString PayReturnWhere(const QDate& from, const QDate& to, const ScopePart& scope) {
    QString w = dateCondition(QStringLiteral("MONEY_DATE"), from, to);
    if (!scope.empty()) w += QStringLiteral(" AND ") + scope.condition;
    return w;
}

QString PayReturnSql(const QString& where, int sort) {
    // Each caption orders by the column it names: "收款" the receipts, "付款" the payments.
    const QStringList orders = {" ORDER BY SUM_RETURN_MONEY_STOCK DESC", " ORDER BY SUM_PAY_MONEY_STOCK DESC", " ORDER BY PROVIDER_ID",
                                " ORDER BY PROVIDER_NAME"};
    return QStringLiteral("SELECT PROVIDER_ID,PROVIDER_NAME,SUM(PAY_MONEY) AS SUM_PAY_MONEY_STOCK,SUM(RETURN_MONEY) AS "
                          "SUM_RETURN_MONEY_STOCK,(SUM(PAY_MONEY) - SUM(RETURN_MONEY)) AS SUM_PAY_RETURN_MONEY_STOC FROM "
                          "KV_STOCK_MONEY_TABLE WHERE ") +
           where + QStringLiteral(" GROUP BY PROVIDER_ID,PROVIDER_NAME ") + pick(orders, sort);
}

QString PayReturnDetailSql(const QString& id, const QString& name, const QString& where) {
    return QStringLiteral("SELECT * FROM KV_STOCK_MONEY_TABLE WHERE  PROVIDER_ID = ") + Quoted(id) + QStringLiteral(" AND PROVIDER_NAME = ") +
           Quoted(name) + QStringLiteral(" AND ") + where + QStringLiteral(" ORDER BY  MONEY_DATE,MONEY_TYPE,MONEY_ID");
}

QString PlanReturnWhere(const QDate& from, const QDate& to, const ScopePart& scope) {
    QString w = dateCondition(QStringLiteral("BILL_DATE"), from, to);
    if (!scope.empty()) w += QStringLiteral(" AND ") + scope.condition;
    return w;
}

QString PlanReturnSql(const QString& where, int sort) {
    const QStringList orders = {" ORDER BY SUM_STOCK_SHOULD_MONEY DESC",  " ORDER BY SUM_STOCK_ALREADY_MONEY DESC",
                                " ORDER BY SUM_STOCK_OWE_MONEY DESC",     " ORDER BY SUM_RETURN_SHOULD_MONEY DESC",
                                " ORDER BY SUM_RETURN_ALREADY_MONEY DESC", " ORDER BY SUM_RETURN_OWE_MONEY DESC",
                                " ORDER BY PROVIDER_ID",                  " ORDER BY PROVIDER_NAME"};
    return QStringLiteral("SELECT PROVIDER_ID,PROVIDER_NAME,SUM(STOCK_SHOULD_MONEY) AS SUM_STOCK_SHOULD_MONEY,SUM(STOCK_ALREADY_MONEY) AS "
                          "SUM_STOCK_ALREADY_MONEY,SUM(STOCK_OWE_MONEY) AS SUM_STOCK_OWE_MONEY,SUM(RETURN_SHOULD_MONEY) AS "
                          "SUM_RETURN_SHOULD_MONEY,SUM(RETURN_ALREADY_MONEY) AS SUM_RETURN_ALREADY_MONEY,SUM(RETURN_OWE_MONEY) AS "
                          "SUM_RETURN_OWE_MONEY FROM KV_STOCK_MASTER_TABLE WHERE ") +
           where + QStringLiteral(" GROUP BY PROVIDER_ID,PROVIDER_NAME ") + pick(orders, sort);
}

QString PlanReturnDetailSql(const QString& id, const QString& name, const QString& where) {
    return QStringLiteral("SELECT * FROM KV_STOCK_MASTER_TABLE WHERE  PROVIDER_ID = ") + Quoted(id) + QStringLiteral(" AND PROVIDER_NAME = ") +
           Quoted(name) + QStringLiteral(" AND ") + where + QStringLiteral(" ORDER BY BILL_DATE,PLAN_TYPE,BILL_ID");
}

QString StockEndproductSql(const QDate& from, const QDate& to, const ScopePart& providerScope, const ScopePart& category, int sort) {
    const QString date = dateCondition(QStringLiteral("BILL_DATE"), from, to);
    // The key as an expression keeps the engine off the per-document index: walking the
    // goods-ordered covering index and testing each line's document is faster for a month
    // and for a year, and needs no sort for the grouping. (A unary plus did the same on
    // the file but the server refuses it on text.)
    QString filter = QStringLiteral(" BILL_RECORD_ID || '' IN(SELECT BILL_RECORD_ID FROM KV_STOCK_MASTER_TABLE WHERE ") + date +
                     (providerScope.empty() ? QString() : QStringLiteral(" AND ") + providerScope.condition) + QLatin1Char(')');
    if (!category.empty()) filter = category.condition + QStringLiteral(" AND ") + filter;
    const QStringList orders = {" ORDER BY SUM_STOCK_NUMBER DESC,ENDPRODUCT_ID", " ORDER BY SUM_STOCK_DETAIL_MONEY DESC,ENDPRODUCT_ID",
                                " ORDER BY SUM_RETURN_NUMBER DESC,ENDPRODUCT_ID", " ORDER BY SUM_RETURN_DETAIL_MONEY DESC,ENDPRODUCT_ID",
                                " ORDER BY ENDPRODUCT_ID", " ORDER BY ENDPRODUCT_NAME"};
    return QStringLiteral("SELECT ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,SUM(STOCK_NUMBER) AS SUM_STOCK_NUMBER,SUM(STOCK_MONEY) AS "
                          "SUM_STOCK_MONEY,SUM(STOCK_TAX_MONEY) AS SUM_STOCK_TAX_MONEY,SUM(STOCK_DETAIL_MONEY) AS SUM_STOCK_DETAIL_MONEY,"
                          "SUM((STOCK_COST_PRICE * STOCK_NUMBER) - STOCK_DETAIL_MONEY) AS SUM_STOCK_GAIN_MONEY, SUM(RETURN_NUMBER) AS "
                          "SUM_RETURN_NUMBER,SUM(RETURN_MONEY) AS SUM_RETURN_MONEY,SUM(RETURN_TAX_MONEY) AS SUM_RETURN_TAX_MONEY,"
                          "SUM(RETURN_DETAIL_MONEY) AS SUM_RETURN_DETAIL_MONEY,SUM((RETURN_COST_PRICE * RETURN_NUMBER) - "
                          "RETURN_DETAIL_MONEY) AS SUM_RETURN_GAIN_MONEY FROM KV_STOCK_DETAIL_TABLE ") +
           QStringLiteral(" WHERE ") + filter + QStringLiteral(" GROUP BY ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT ") + pick(orders, sort);
}

QString SellEndproductSql(const QDate& from, const QDate& to, const ScopePart& category, int sort) {
    const QString select =
        QStringLiteral("SELECT A.ENDPRODUCT_ID,A.ENDPRODUCT_NAME,ENDPRODUCT_UNIT,SUM(A.SELL_MONEY) AS SELL_MONEY,SUM(A.SELL_NUMBER) AS "
                       "SELL_NUMBER,SUM(A.SELL_KICKBACK_MONEY) AS SELL_KICKBACK_MONEY,SUM(A.SELL_REAL_MONEY) AS SELL_REAL_MONEY,"
                       "SUM(A.SELL_COST_PRICE * A.SELL_NUMBER) AS SELL_COST_MONEY,SUM(A.SELL_REAL_MONEY - A.SELL_COST_PRICE * "
                       "A.SELL_NUMBER) AS SELL_GAIN_MONEY, SUM(A.RETURN_MONEY) AS RETURN_MONEY,SUM(A.RETURN_NUMBER) AS RETURN_NUMBER,"
                       "SUM(A.RETURN_KICKBACK_MONEY) AS RETURN_KICKBACK_MONEY,SUM(A.RETURN_REAL_MONEY) AS RETURN_REAL_MONEY,"
                       "SUM(A.RETURN_COST_PRICE * A.RETURN_NUMBER) AS RETURN_COST_MONEY, SUM(A.RETURN_COST_PRICE * A.RETURN_NUMBER - "
                       "A.RETURN_REAL_MONEY) AS RETURN_GAIN_MONEY ");
    // The lines are read in goods order from their covering index, each tested by its own
    // date; only a line without one is looked up among the tickets of the range.
    const QString tickets = SettledLinesInRange(QStringLiteral("A."), from, to);
    // "按销售利润排序" orders by the profit and "按销售成本排序" by the cost.
    const QStringList orders = {" ORDER BY SELL_NUMBER DESC,A.ENDPRODUCT_ID",     " ORDER BY SELL_REAL_MONEY DESC,A.ENDPRODUCT_ID",
                                " ORDER BY RETURN_NUMBER DESC,A.ENDPRODUCT_ID",   " ORDER BY RETURN_REAL_MONEY DESC,A.ENDPRODUCT_ID",
                                " ORDER BY SELL_GAIN_MONEY DESC,A.ENDPRODUCT_ID", " ORDER BY SELL_COST_MONEY DESC,A.ENDPRODUCT_ID",
                                " ORDER BY A.ENDPRODUCT_NAME",                    " ORDER BY A.ENDPRODUCT_ID"};
    const QString where = category.empty() ? QStringLiteral("FROM KV_POS_DETAIL_TABLE A WHERE ") + tickets
                                           : QStringLiteral("FROM KV_POS_DETAIL_TABLE A WHERE ") + category.condition +
                                                 QStringLiteral(" AND  ") + tickets;
    return select + where + QStringLiteral(" GROUP BY A.ENDPRODUCT_ID,A.ENDPRODUCT_NAME,ENDPRODUCT_UNIT ") + pick(orders, sort);
}

QString SellEndproductHeading(const QDate& from, const QDate& to, const ScopePart& category) {
    return QStringLiteral("统计范围：") + (category.empty() ? QString() : category.caption + QStringLiteral("  ")) + ChineseDateText(from) +
           QStringLiteral(" --- ") + ChineseDateText(to);
}

}  // namespace kv
