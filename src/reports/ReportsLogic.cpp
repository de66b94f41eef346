/*
 * Holds the statistics reports' logic as free functions of their arguments: checking the
 * selection, forming scope caption/condition pairs, building each report's SQL, and describing its
 * grid and print layouts. CheckSelection validates the typed dates and choices first. The *Part
 * functions then turn each choice into a ScopePart, and CombineScope joins two of them. The *Where
 * and *Sql functions assemble the summary and per-provider detail queries from those parts and a
 * sort index that follows the matching *SortChoices list. ReportListFields and ReportDetailFields
 * describe the grid columns, and SumReportPrintOf turns a heading and the loaded rows into a print
 * layout and, for the goods reports, an Excel export.
 */
#include "reports/ReportsLogic.h"

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/DataSet.h"

#include "forms/AnalyzeLogic.h"
#include "data/SqlText.h"
#include "goods/GoodsSales.h"

namespace kv {

namespace {
// Trims the text and tries the five formats in order; the first that gives a valid date wins, so
// "20001228" is matched only by the last one. When none match, the result is an invalid QDate,
// which CheckSelection reports as a bad format.
QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

// The range is inclusive at both ends. The leading space lets the text follow "WHERE " or be
// appended directly, and the literal form of each date comes from DateLiteral.
QString dateCondition(const QString& column, const QDate& from, const QDate& to) {
    return QLatin1Char(' ') + column + QStringLiteral(" <=") + DateLiteral(to) + QStringLiteral("  AND ") + column +
           QStringLiteral(" >=") + DateLiteral(from);
}

// A choice outside the list, including a negative one for "nothing chosen", yields an empty
// string, so the query is built without any ORDER BY.
QString pick(const QStringList& orders, int choice) { return choice >= 0 && choice < orders.size() ? orders[choice] : QString(); }
}  // namespace

// Checks run in a fixed order and the first failure is returned with its message. The number
// paired with each message is 0 for start-date problems and the order check, 1 for end-date
// problems, and 2 for the goods-window choices. On success the parsed dates are returned with no
// message.
SelectionCheck CheckSelection(const QString& fromText, const QString& toText, bool goodsWindow, int scopeChoice, int sortChoice) {
    SelectionCheck c;
    const QString badDate = QStringLiteral("错误的日期格式，正确的日期格式是如：2000-12-28，它表示2000年12月28日");
    if (fromText.trimmed().isEmpty()) return {QStringLiteral("必须有统计起始日期"), 0};
    c.from = parseDate(fromText);
    if (!c.from.isValid()) return {badDate, 0};
    if (toText.trimmed().isEmpty()) return {QStringLiteral("必须有统计终止日期"), 1};
    c.to = parseDate(toText);
    if (!c.to.isValid()) return {badDate, 1};
    // Comparing yyyyMMdd integers keeps date order: 2000-12-28 gives 20001228 and 2001-01-05 gives
    // 20010105, a difference of 8877, which passes. Equal dates give 0 and also pass, so a one-day
    // range is accepted.
    const int from = c.from.toString(QStringLiteral("yyyyMMdd")).toInt();
    const int to = c.to.toString(QStringLiteral("yyyyMMdd")).toInt();
    if (to - from < 0) return {QStringLiteral("起始日期必须小于终止日期"), 0};
    // Scope and sort are required only in the goods windows; the provider windows accept a
    // negative choice here.
    if (goodsWindow && scopeChoice < 0) return {QStringLiteral("必须选择统计范围"), 2};
    if (goodsWindow && sortChoice < 0) return {QStringLiteral("必须选择排序方式"), 2};
    return c;
}

// Choices 0 and 1 line up with the first two StatusChoices entries. Choice 2 ("全部统计"), or any
// other value, gives an empty part, which adds no condition and no caption.
ScopePart StatusPart(int choice) {
    if (choice == 0) return {QStringLiteral("单据状态：已审核"), QStringLiteral("STATUS = '已审核'")};
    if (choice == 1) return {QStringLiteral("单据状态：未审核"), QStringLiteral("STATUS = '未审核'")};
    return {};
}

// Both values are trimmed before use, and the condition requires both the name and the code to
// match, so a row whose stored name differs from the picked one is left out.
ScopePart ProviderPart(const QString& name, const QString& code) {
    const QString n = name.trimmed(), c = code.trimmed();
    return {QStringLiteral("厂商名称：") + n + QStringLiteral("  ") + QStringLiteral("厂商编号：") + c,
            QStringLiteral("PROVIDER_NAME = ") + Quoted(n) + QStringLiteral(" AND ") + QStringLiteral("PROVIDER_ID = ") + Quoted(c)};
}

// The region condition is used exactly as the picker supplied it; only the caption gets its
// prefix.
ScopePart RegionPart(const QString& regionName, const QString& regionCondition) {
    return {QStringLiteral("厂商区域：") + regionName, regionCondition};
}

ScopePart EmployeePart(const QString& name) {
    return {QStringLiteral("员工名称：") + name, QStringLiteral("EMPLOYEE_NAME = ") + Quoted(name)};
}

// If either part is empty the other is returned unchanged, so two empty parts give an empty scope
// and no stray " AND ".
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

// Empty captions are skipped. With captions {"", "单据状态：已审核"} the heading is "统计范围：单据状态：已审核"
// followed by two spaces and the two dates. With no captions at all, the heading starts with the
// two spaces.
QString ReportHeading(const QStringList& captions, const QDate& from, const QDate& to) {
    QStringList shown;
    for (const QString& c : captions)
        if (!c.isEmpty()) shown << c;
    const QString scope = shown.isEmpty() ? QString() : QStringLiteral("统计范围：") + shown.join(QStringLiteral("  "));
    return scope + QStringLiteral("  ") + ChineseDateText(from) + QStringLiteral(" --- ") + ChineseDateText(to);
}

// The payment report filters on MONEY_DATE, with the scope condition ANDed after the dates.
QString PayReturnWhere(const QDate& from, const QDate& to, const ScopePart& scope) {
    QString w = dateCondition(QStringLiteral("MONEY_DATE"), from, to);
    if (!scope.empty()) w += QStringLiteral(" AND ") + scope.condition;
    return w;
}

QString PayReturnSql(const QString& where, int sort) {
    // Each caption orders by the column it names: "收款" the receipts, "付款" the payments.
    const QStringList orders = {" ORDER BY SUM_RETURN_MONEY_STOCK DESC", " ORDER BY SUM_PAY_MONEY_STOCK DESC", " ORDER BY PROVIDER_ID",
                                " ORDER BY PROVIDER_NAME"};
    // Rows are grouped per provider id and name. The net column is payments minus receipts, and
    // the sort index follows PayReturnSortChoices.
    return QStringLiteral("SELECT PROVIDER_ID,PROVIDER_NAME,SUM(PAY_MONEY) AS SUM_PAY_MONEY_STOCK,SUM(RETURN_MONEY) AS "
                          "SUM_RETURN_MONEY_STOCK,(SUM(PAY_MONEY) - SUM(RETURN_MONEY)) AS SUM_PAY_RETURN_MONEY_STOC FROM "
                          "KV_STOCK_MONEY_TABLE WHERE ") +
           where + QStringLiteral(" GROUP BY PROVIDER_ID,PROVIDER_NAME ") + pick(orders, sort);
}

// The where argument is expected to carry the date and scope conditions already; this adds the
// single provider and orders that provider's documents by date, type and id.
QString PayReturnDetailSql(const QString& id, const QString& name, const QString& where) {
    return QStringLiteral("SELECT * FROM KV_STOCK_MONEY_TABLE WHERE  PROVIDER_ID = ") + Quoted(id) + QStringLiteral(" AND PROVIDER_NAME = ") +
           Quoted(name) + QStringLiteral(" AND ") + where + QStringLiteral(" ORDER BY  MONEY_DATE,MONEY_TYPE,MONEY_ID");
}

// The receivables/payables report filters on BILL_DATE instead of MONEY_DATE.
QString PlanReturnWhere(const QDate& from, const QDate& to, const ScopePart& scope) {
    QString w = dateCondition(QStringLiteral("BILL_DATE"), from, to);
    if (!scope.empty()) w += QStringLiteral(" AND ") + scope.condition;
    return w;
}

QString PlanReturnSql(const QString& where, int sort) {
    // The eight orders line up one to one with PlanReturnSortChoices: the six money totals
    // descending, then provider code and name ascending.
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

// Reads one provider's account rows from the master table in bill date, plan type and bill id
// order.
QString PlanReturnDetailSql(const QString& id, const QString& name, const QString& where) {
    return QStringLiteral("SELECT * FROM KV_STOCK_MASTER_TABLE WHERE  PROVIDER_ID = ") + Quoted(id) + QStringLiteral(" AND PROVIDER_NAME = ") +
           Quoted(name) + QStringLiteral(" AND ") + where + QStringLiteral(" ORDER BY BILL_DATE,PLAN_TYPE,BILL_ID");
}

QString StockEndproductSql(const QDate& from, const QDate& to, const ScopePart& providerScope, const ScopePart& category, int sort) {
    // The dates and the provider scope are tested on the document headers inside the subquery, not
    // on the detail lines.
    const QString date = dateCondition(QStringLiteral("BILL_DATE"), from, to);
    // The key as an expression keeps the engine off the per-document index: walking the
    // goods-ordered covering index and testing each line's document is faster for a month
    // and for a year, and needs no sort for the grouping. (A unary plus did the same on
    // the file but the server refuses it on text.)
    QString filter = QStringLiteral(" BILL_RECORD_ID || '' IN(SELECT BILL_RECORD_ID FROM KV_STOCK_MASTER_TABLE WHERE ") + date +
                     (providerScope.empty() ? QString() : QStringLiteral(" AND ") + providerScope.condition) + QLatin1Char(')');
    // The category condition is tested on the detail lines themselves and is placed ahead of the
    // document filter.
    if (!category.empty()) filter = category.condition + QStringLiteral(" AND ") + filter;
    // The four amount orders break ties by ENDPRODUCT_ID, and the six entries follow
    // StockEndproductSortChoices in order.
    const QStringList orders = {" ORDER BY SUM_STOCK_NUMBER DESC,ENDPRODUCT_ID", " ORDER BY SUM_STOCK_DETAIL_MONEY DESC,ENDPRODUCT_ID",
                                " ORDER BY SUM_RETURN_NUMBER DESC,ENDPRODUCT_ID", " ORDER BY SUM_RETURN_DETAIL_MONEY DESC,ENDPRODUCT_ID",
                                " ORDER BY ENDPRODUCT_ID", " ORDER BY ENDPRODUCT_NAME"};
    // Each gain is computed per line as cost price times quantity minus the line's detail money,
    // then summed per goods item.
    return QStringLiteral("SELECT ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,SUM(STOCK_NUMBER) AS SUM_STOCK_NUMBER,SUM(STOCK_MONEY) AS "
                          "SUM_STOCK_MONEY,SUM(STOCK_TAX_MONEY) AS SUM_STOCK_TAX_MONEY,SUM(STOCK_DETAIL_MONEY) AS SUM_STOCK_DETAIL_MONEY,"
                          "SUM((STOCK_COST_PRICE * STOCK_NUMBER) - STOCK_DETAIL_MONEY) AS SUM_STOCK_GAIN_MONEY, SUM(RETURN_NUMBER) AS "
                          "SUM_RETURN_NUMBER,SUM(RETURN_MONEY) AS SUM_RETURN_MONEY,SUM(RETURN_TAX_MONEY) AS SUM_RETURN_TAX_MONEY,"
                          "SUM(RETURN_DETAIL_MONEY) AS SUM_RETURN_DETAIL_MONEY,SUM((RETURN_COST_PRICE * RETURN_NUMBER) - "
                          "RETURN_DETAIL_MONEY) AS SUM_RETURN_GAIN_MONEY FROM KV_STOCK_DETAIL_TABLE ") +
           QStringLiteral(" WHERE ") + filter + QStringLiteral(" GROUP BY ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT ") + pick(orders, sort);
}

// The sales report takes no provider scope; only an optional goods category narrows it.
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
    // When a category is given, its condition goes before the ticket-range condition, joined by "
    // AND ".
    const QString where = category.empty() ? QStringLiteral("FROM KV_POS_DETAIL_TABLE A WHERE ") + tickets
                                           : QStringLiteral("FROM KV_POS_DETAIL_TABLE A WHERE ") + category.condition +
                                                 QStringLiteral(" AND  ") + tickets;
    // Grouping by id, name and unit gives one row per goods item. The eight orders follow
    // SellEndproductSortChoices, including its last two entries, name before code.
    return select + where + QStringLiteral(" GROUP BY A.ENDPRODUCT_ID,A.ENDPRODUCT_NAME,ENDPRODUCT_UNIT ") + pick(orders, sort);
}

// Unlike ReportHeading, the "统计范围：" prefix is always present; with no category the heading is just
// the prefix followed by the two dates.
QString SellEndproductHeading(const QDate& from, const QDate& to, const ScopePart& category) {
    return QStringLiteral("统计范围：") + (category.empty() ? QString() : category.caption + QStringLiteral("  ")) + ChineseDateText(from) +
           QStringLiteral(" --- ") + ChineseDateText(to);
}


namespace {
// A money column is 20 wide, summed in the footer and shown with two decimals; visible=false keeps
// it in the list but hidden, and SumReportPrintOf then leaves it out of the export.
TFieldsData amount(const char* field, const char* label, bool visible = true) {
    return {.FieldName = field, .DisplayLabel = label, .DisplayWidth = 20, .Footer = "@Sum", .FooterFormat = "#,##0.00", .Kind = "N",
            .Visible = visible};
}
// A quantity column is narrower, 12 wide, and summed, with no footer format given.
TFieldsData number(const char* field, const char* label) {
    return {.FieldName = field, .DisplayLabel = label, .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N"};
}

// One printed column: its caption, its dataset field, and whether it is totaled at the end of the
// report.
struct PrintColumn {
    const char* caption;
    const char* field;
    bool total;
};
}  // namespace

// In each list the first column's footer holds the "合计:" label and the second counts the rows. A
// kind not handled by the switch gets an empty list.
std::vector<TFieldsData> ReportListFields(ReportKind k) {
    using F = TFieldsData;
    switch (k) {
    case ReportKind::PayReturn:
        return {F{.FieldName = "PROVIDER_ID", .DisplayLabel = "厂商编号", .DisplayWidth = 12, .Footer = "合计:"},
                F{.FieldName = "PROVIDER_NAME", .DisplayLabel = "厂商名称", .DisplayWidth = 24, .Footer = "@Count"},
                amount("SUM_PAY_MONEY_STOCK", "付款金额"), amount("SUM_RETURN_MONEY_STOCK", "收款金额"),
                amount("SUM_PAY_RETURN_MONEY_STOC", "合计")};
    case ReportKind::PlanReturn:
        return {F{.FieldName = "PROVIDER_ID", .DisplayLabel = "厂商编号", .DisplayWidth = 12, .Footer = "合计:"},
                F{.FieldName = "PROVIDER_NAME", .DisplayLabel = "厂商名称", .DisplayWidth = 24, .Footer = "@Count"},
                amount("SUM_STOCK_SHOULD_MONEY", "应付金额"), amount("SUM_STOCK_ALREADY_MONEY", "已付金额"),
                amount("SUM_STOCK_OWE_MONEY", "未付金额"), amount("SUM_RETURN_SHOULD_MONEY", "应收金额"),
                amount("SUM_RETURN_ALREADY_MONEY", "已收金额"), amount("SUM_RETURN_OWE_MONEY", "未收金额")};
    case ReportKind::StockEndproduct:
        return {F{.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = 14, .Footer = "合计:"},
                F{.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 24, .Footer = "@Count"},
                F{.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 6},
                number("SUM_STOCK_NUMBER", "采购数量"), amount("SUM_STOCK_MONEY", "采购金额"),
                amount("SUM_STOCK_TAX_MONEY", "税金及折扣"), amount("SUM_STOCK_DETAIL_MONEY", "实购金额"),
                number("SUM_RETURN_NUMBER", "退货数量"), amount("SUM_RETURN_MONEY", "退货金额"),
                amount("SUM_RETURN_TAX_MONEY", "退货折扣"), amount("SUM_RETURN_DETAIL_MONEY", "实退金额"),
                amount("SUM_STOCK_GAIN_MONEY", "采购利润", false), amount("SUM_RETURN_GAIN_MONEY", "退货利润", false)};
    case ReportKind::SellEndproduct:
        return {F{.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = 14, .Footer = "合计:"},
                F{.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 24, .Footer = "@Count"},
                F{.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 6},
                number("SELL_NUMBER", "销售数量"), amount("SELL_MONEY", "销售金额"),
                amount("SELL_KICKBACK_MONEY", "销售折扣金额"), amount("SELL_REAL_MONEY", "实收金额"),
                amount("SELL_COST_MONEY", "成本金额"), amount("SELL_GAIN_MONEY", "销售利润"),
                number("RETURN_NUMBER", "退货数量"), amount("RETURN_MONEY", "退货金额"),
                amount("RETURN_KICKBACK_MONEY", "退货折扣金额"), amount("RETURN_REAL_MONEY", "实退金额"),
                amount("RETURN_COST_MONEY", "退货成本金额"), amount("RETURN_GAIN_MONEY", "退货利润")};
    }
    return {};
}

// Only PayReturn gets the money-document columns; every other kind, the goods kinds included, gets
// the account-plan columns.
std::vector<TFieldsData> ReportDetailFields(ReportKind k) {
    using F = TFieldsData;
    const auto text = [](const char* f, const char* l, int w = 12) { return F{.FieldName = f, .DisplayLabel = l, .DisplayWidth = w}; };
    const auto date = [](const char* f, const char* l) { return F{.FieldName = f, .DisplayLabel = l, .DisplayWidth = 11, .Kind = "D"}; };
    if (k == ReportKind::PayReturn)
        return {text("STATUS", "状态", 8), text("MONEY_TYPE", "单据类别"), date("MONEY_DATE", "单据日期"), text("PROVIDER_NAME", "厂商名称", 20),
                text("MONEY_NAME", "帐款名称", 16), text("PAY_MODE", "付款方式"), amount("PAY_MONEY", "付款金额"),
                amount("RETURN_MONEY", "收款金额"), text("MONEY_ID", "单据编号", 16), text("EMPLOYEE_NAME", "经办人员"),
                text("NOTE", "备注", 20), text("EDIT_NAME", "修改人员"), date("EDIT_DATE", "修改日期"), text("CREATE_NAME", "建档人员"),
                date("CREATE_DATE", "建档日期"), text("VERIFY_NAME", "审核人员"), date("VERIFY_DATE", "审核日期")};
    return {text("STATUS", "状态", 8), date("BILL_DATE", "帐款日期"), text("PLAN_TYPE", "帐款类别"), text("BILL_TYPE", "帐款名称", 16),
            amount("STOCK_SHOULD_MONEY", "应付金额"), amount("STOCK_ALREADY_MONEY", "已付金额"), amount("STOCK_OWE_MONEY", "未付金额"),
            amount("RETURN_SHOULD_MONEY", "应收金额"), amount("RETURN_ALREADY_MONEY", "已收金额"), amount("RETURN_OWE_MONEY", "未收金额"),
            text("INVOICE_TYPE", "发票类别"), text("INVOICE_ID", "发票编号", 16), text("BILL_ID", "单据编号", 16), text("NOTE", "备注", 20),
            text("CREATE_NAME", "建档人员"), date("CREATE_DATE", "建档日期"), text("EDIT_NAME", "修改人员"), date("EDIT_DATE", "修改日期"),
            text("VERIFY_NAME", "审核人员"), date("VERIFY_DATE", "审核日期")};
}

// The data must already hold the report's rows, because column alignment, widths and the export
// totals are read from its fields and values. The detail flag only changes the two provider
// reports; the goods reports ignore it.
SumReportPrint SumReportPrintOf(ReportKind kind, bool detail, const QString& heading, TDataSet& data,
                                const std::vector<TFieldsData>& listFields) {
    SumReportPrint p;
    TReportDefinition& r = p.report;
    std::vector<PrintColumn> cols;
    switch (kind) {
    case ReportKind::PayReturn:
        if (detail) {
            r.title = QStringLiteral("商品采购收付款金额明细报表");
            cols = {{"帐款日期", "MONEY_DATE", false}, {"帐款名称", "MONEY_NAME", false}, {"单据编号", "MONEY_ID", false},
                    {"付款金额", "PAY_MONEY", true},   {"收款金额", "RETURN_MONEY", true}};
        } else {
            r.title = QStringLiteral("商品采购收付款金额统计报表");
            cols = {{"厂商编号", "PROVIDER_ID", false},
                    {"厂商名称", "PROVIDER_NAME", false},
                    {"付款金额", "SUM_PAY_MONEY_STOCK", true},
                    {"收款金额", "SUM_RETURN_MONEY_STOCK", true},
                    {"合计", "SUM_PAY_RETURN_MONEY_STOC", true}};
        }
        r.rowsPerPage = 34;
        break;
    case ReportKind::PlanReturn:
        if (detail) {
            r.title = QStringLiteral("商品采购应收应付帐款明细报表");
            cols = {{"帐款日期", "BILL_DATE", false}, {"帐款名称", "BILL_TYPE", false}, {" 单据编号", "BILL_ID", false}};
        } else {
            r.title = QStringLiteral("商品采购应收应付帐款统计报表");
            cols = {{"厂商编号", "PROVIDER_ID", false}, {"厂商名称", "PROVIDER_NAME", false}};
        }
        // The six money columns follow the identifying ones in both layouts: detail prints the raw
        // columns and the summary prints their SUM_ aliases.
        for (const PrintColumn& c : std::vector<PrintColumn>{{"应付金额", detail ? "STOCK_SHOULD_MONEY" : "SUM_STOCK_SHOULD_MONEY", true},
                                                             {"已付金额", detail ? "STOCK_ALREADY_MONEY" : "SUM_STOCK_ALREADY_MONEY", true},
                                                             {"未付金额", detail ? "STOCK_OWE_MONEY" : "SUM_STOCK_OWE_MONEY", true},
                                                             {"应收金额", detail ? "RETURN_SHOULD_MONEY" : "SUM_RETURN_SHOULD_MONEY", true},
                                                             {"已收金额", detail ? "RETURN_ALREADY_MONEY" : "SUM_RETURN_ALREADY_MONEY", true},
                                                             {"未收金额", detail ? "RETURN_OWE_MONEY" : "SUM_RETURN_OWE_MONEY", true}})
            cols.push_back(c);
        r.rowsPerPage = 21;
        break;
    case ReportKind::StockEndproduct:
        r.title = QStringLiteral("商品采购数据统计报表");
        cols = {{"商品编码", "ENDPRODUCT_ID", false},           {"商品名称", "ENDPRODUCT_NAME", false},
                {"商品单位", "ENDPRODUCT_UNIT", false},         {"退货数量", "SUM_RETURN_NUMBER", false},
                {"退货金额", "SUM_RETURN_DETAIL_MONEY", true}, {"采购数量", "SUM_STOCK_NUMBER", false},
                {"采购金额", "SUM_STOCK_DETAIL_MONEY", true}};
        // Only the purchase report sets its own total caption; the others keep the definition's
        // default.
        r.totalCaption = QStringLiteral("金额合计：");
        r.rowsPerPage = 34;
        break;
    case ReportKind::SellEndproduct:
        r.title = QStringLiteral("商品销售数据统计报表");
        cols = {{"商品编码", "ENDPRODUCT_ID", false},      {"商品名称", "ENDPRODUCT_NAME", false},
                {"销售数量", "SELL_NUMBER", true},         {"折扣金额", "SELL_KICKBACK_MONEY", true},
                {"实售金额", "SELL_REAL_MONEY", true},     {"销售利润", "SELL_GAIN_MONEY", true},
                {"退货数量", "RETURN_NUMBER", true},       {"折扣金额", "RETURN_KICKBACK_MONEY", true},
                {"实退金额", "RETURN_REAL_MONEY", true},   {"退货利润", "RETURN_GAIN_MONEY", true}};
        r.rowsPerPage = 21;
        break;
    }
    if (r.totalCaption == QStringLiteral("合计")) r.totalCaption = QStringLiteral("合计:");
    // The printed header carries the store name above the heading built for the run.
    r.headerLines = {AppStoreName, heading};
    // Money totals carry the currency sign; the sales report drops trailing zeros.
    r.totalSign = true;
    r.totalDecimals = kind == ReportKind::SellEndproduct ? 10 : 2;
    // The purchase list prints at 9 points; a goods name longer than 37 bytes is broken
    // every 38 bytes into two lines at 8 points.
    const bool purchase = kind == ReportKind::StockEndproduct;
    if (purchase) r.fontPt = 9;
    // The serial column comes first; it has no field, is 6 wide and right aligned.
    r.columns.push_back({QStringLiteral("序号"), {}, 6, Qt::AlignRight});
    for (const PrintColumn& c : cols) {
        const QString field = QString::fromLatin1(c.field);
        // Columns ending in _NAME, except MONEY_NAME, are treated as names: 38 wide in the
        // purchase report, 30 elsewhere, and marked to wrap.
        const bool name = field.endsWith(QLatin1String("_NAME")) && field != QLatin1String("MONEY_NAME");
        const TField* f = data.findField(field);
        // Whether a column is numeric comes from the loaded field. A field missing from the data
        // counts as text: 12 wide, left aligned, with no decimals (-1).
        const bool numeric = f && f->isNumeric();
        TReportColumn col{QString::fromUtf8(c.caption), field, name ? (purchase ? 38 : 30) : numeric ? 14 : 12,
                          numeric ? Qt::AlignRight : Qt::AlignLeft, c.total, numeric ? 2 : -1, name};
        if (name && purchase) col.wrappedPointSize = 8;
        // Any field whose name contains "NUMBER" is flagged as a quantity.
        col.quantity = field.contains(QLatin1String("NUMBER"));
        r.columns.push_back(col);
    }
    // AppToday, when set, is printed instead of the system date.
    r.footerText = QStringLiteral("打印日期:") + (AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday);
    if (kind == ReportKind::StockEndproduct || kind == ReportKind::SellEndproduct) {
        // The goods reports export every list column with the totals under the money
        // columns (the sales report under its quantities too, as quantities).
        TExcelExport& e = p.excel;
        e.ReportName = r.title;
        e.Serial = true;  // the layout's "序号"; the footer stands under its columns only with it
        e.Titles = {{r.title, QString()}, {heading, QString()}};
        const int decimals = kind == ReportKind::SellEndproduct ? 10 : 2;
        // Only visible list fields are exported, so the purchase report's two hidden gain columns
        // are skipped.
        for (const TFieldsData& f : listFields) {
            if (!f.Visible) continue;
            e.Fields.push_back({f.FieldName, f.DisplayLabel});
            const bool quantity = f.FieldName.contains(QLatin1String("NUMBER"));
            // A field is totaled when its footer is "@Sum", except that the purchase report leaves
            // its quantities untotaled.
            const bool total = f.Footer == QLatin1String("@Sum") && (kind == ReportKind::SellEndproduct || !quantity);
            if (!total) {
                // The first untotaled cell, ENDPRODUCT_ID in both goods lists, carries the "合计:"
                // label, and later untotaled cells stay blank.
                e.Footer.push_back({e.Footer.empty() ? QStringLiteral("合计:") : QString(), QString()});
                continue;
            }
            double sum = 0;
            const TField* fld = data.findField(f.FieldName);
            // The total is summed over every loaded row; a field missing from the data sums to 0.
            for (int row = 0; fld && row < data.recordCount(); ++row) sum += data.valueAt(row, fld->index()).toDouble();
            // Quantities use QuantityText, and money uses FormatMoney with 10 decimals for the
            // sales report and 2 otherwise.
            e.Footer.push_back({quantity ? QuantityText(sum) : FormatMoney(decimals, true, sum), QString()});
        }
    }
    return p;
}

}  // namespace kv
