/*
 * Holds the purchase-bill logic shared by the stock-in and stock-return windows. It covers the
 * column names each kind uses and how a line's price, money, tax and detail amounts follow from
 * one another. It also recomputes the head totals from the lines and money rows, builds the
 * provider and goods lookups, and sets up the head and line queries. StockColumnsOf maps a kind to
 * its column set, and the amount and setup code reads column names only through it, so both kinds
 * run the same statements. Line amounts are rounded to two places in the given mode, while head
 * totals use the decimals and mode of the Rounding passed in.
 */
#include "purchasing/StockBillLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"
#include "data/Decimals.h"
#include "data/KVQuery.h"
#include "data/RowLocks.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"

namespace kv {
namespace {
// Built once from kDatabaseName; every query and statement in this file runs against this
// database.
const QString kDb = QString::fromUtf8(kDatabaseName);
QString S(const char* s) { return QString::fromUtf8(s); }

// Rounds by formatting v to two decimals with RoundText under the given mode and parsing the text
// back, so the double kept equals the text that would be shown.
double r2(double v, const QString& mode) { return ParseMoney(RoundText(2, mode, v)); }
}  // namespace

// Both column sets are built once, on first call, and shared after that; Return selects ret and
// any other kind selects into. In the return set, the line money column and the money-row amount
// column are both RETURN_MONEY, but one is read from KV_STOCK_DETAIL_TABLE and the other from
// KV_STOCK_MONEY_TABLE.
const StockColumns& StockColumnsOf(StockBillKind kind) {
    static const StockColumns into{QString::fromUtf8(kStockIntoBillType), QStringLiteral("应付帐款"), QStringLiteral("B"),
                                   QStringLiteral("商品采购入库单管理"),
                                   QStringLiteral("STOCK_NUMBER"), QStringLiteral("STOCK_PRICE"),
                                   QStringLiteral("STOCK_COST_PRICE"), QStringLiteral("STOCK_MONEY"),
                                   QStringLiteral("STOCK_TAX_MONEY"), QStringLiteral("STOCK_DETAIL_MONEY"),
                                   QStringLiteral("STOCK_MONEY"), QStringLiteral("STOCK_TAX_MONEY"),
                                   QStringLiteral("STOCK_SHOULD_MONEY"), QStringLiteral("STOCK_ALREADY_MONEY"),
                                   QStringLiteral("STOCK_OWE_MONEY"), QStringLiteral("STOCK_COST_MONEY"),
                                   QStringLiteral("付款单据"), QStringLiteral("PAY_MONEY")};
    static const StockColumns ret{QString::fromUtf8(kStockReturnBillType), QStringLiteral("应收帐款"), QStringLiteral("C"),
                                  QStringLiteral("商品采购退货单管理"),
                                  QStringLiteral("RETURN_NUMBER"), QStringLiteral("RETURN_PRICE"),
                                  QStringLiteral("RETURN_COST_PRICE"), QStringLiteral("RETURN_MONEY"),
                                  QStringLiteral("RETURN_TAX_MONEY"), QStringLiteral("RETURN_DETAIL_MONEY"),
                                  QStringLiteral("RETURN_MONEY"), QStringLiteral("RETURN_TAX_MONEY"),
                                  QStringLiteral("RETURN_SHOULD_MONEY"), QStringLiteral("RETURN_ALREADY_MONEY"),
                                  QStringLiteral("RETURN_OWE_MONEY"), QStringLiteral("RETURN_COST_MONEY"),
                                  QStringLiteral("收款单据"), QStringLiteral("RETURN_MONEY")};
    return kind == StockBillKind::Return ? ret : into;
}

// If reading the setting throws, the fallback is one decimal place with the named rounding mode,
// so callers always get a usable Rounding.
Rounding PurchaseRounding() {
    try {
        return ReadDecimalSetting(QStringLiteral("商品采购单据"));
    } catch (const std::exception&) {
        return Rounding{1, QStringLiteral("四舍五入")};
    }
}

// Typed price or number: money = price × number and detail = money − tax, with tax kept. For
// example, price 2.5 × number 4 gives money 10.00, and with tax 1.5 the detail is 8.50.
StockLineAmounts LineFromPrice(StockLineAmounts a, const QString& mode) {
    a.money = r2(a.price * a.number, mode);
    a.detail = r2(a.money - a.tax, mode);
    return a;
}

// Typed money: the price is derived as money / number, and detail and tax are left as they are. A
// number of zero or below cannot divide, so the price is set to 0 and priceCleared tells the
// caller it was not derived.
StockLineAmounts LineFromMoney(StockLineAmounts a, const QString& mode) {
    if (a.number > 0) {
        a.price = r2(a.money / a.number, mode);
        a.priceCleared = false;
    } else {
        a.price = 0;
        a.priceCleared = true;
    }
    return a;
}

// Typed tax: only detail moves. For example, money 10.00 with tax 1.50 gives detail 8.50.
StockLineAmounts LineFromTax(StockLineAmounts a, const QString& mode) {
    a.detail = r2(a.money - a.tax, mode);
    return a;
}

// Typed detail: the tax absorbs the difference. For example, money 10.00 with detail 8.50 gives
// tax 1.50.
StockLineAmounts LineFromDetail(StockLineAmounts a, const QString& mode) {
    a.tax = r2(a.money - a.detail, mode);
    return a;
}

// The kind, and so the column set, comes from the id through StockBillKindOf, so one call serves
// both windows. All six head totals are rewritten from scratch. For example, lines with money 100
// and detail 90 plus payments of 30 give money 100, should 90, tax 10, already 30 and owe 60. The
// result is true only when the UPDATE succeeded, and any exception gives false.
bool RecomputeStockBillTotals(const QString& id, const Rounding& head) {
    const StockColumns& c = StockColumnsOf(StockBillKindOf(id));
    const QString key = Quoted(id);
    try {
        // Sums read and written with the document's row ours: nobody's line or money row
        // saved meanwhile is left out of what is written.
        Transaction tx(kDb);
        LockRows(Database::main(), QStringLiteral("KV_STOCK_MASTER_TABLE"), QStringLiteral("BILL_RECORD_ID = :B"),
                 {{QStringLiteral("B"), id}});
        // Empty line values count as 0: one empty amount must not empty the sum.
        const QVariantList sums =
            QueryValue(kDb, QStringLiteral("SELECT SUM(COALESCE(%1,0)), SUM(COALESCE(%2,0) * COALESCE(%3,0)), "
                                           "SUM(COALESCE(%4,0)) FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = ")
                                .arg(c.money, c.costPrice, c.number, c.detail) +
                                key)
                .toList();
        // A SUM over no rows is NULL and a missing list entry is an invalid QVariant; both convert
        // to 0.0, so a bill without lines yields zeros rather than failing.
        const double money = sums.value(0).toDouble(), cost = sums.value(1).toDouble(),
                     should = sums.value(2).toDouble();
        const double already = QueryNumber(
            kDb, QStringLiteral("SELECT SUM(COALESCE(%1,0)) FROM KV_STOCK_MONEY_TABLE WHERE BILL_RECORD_ID = ").arg(c.moneyAmount) +
                     key);
        // Every total is formatted with the head's decimals and mode before it is put into the
        // statement, so the stored value is the rounded text.
        const auto t = [&](double v) { return RoundText(head.decimals, head.mode, v); };
        const bool ok = ExecSql(kDb, QStringLiteral("UPDATE KV_STOCK_MASTER_TABLE SET ") + c.headMoney + QLatin1Char('=') + t(money) +
                                QLatin1Char(',') + c.headCost + QLatin1Char('=') + t(cost) + QLatin1Char(',') +
                                c.headShould + QLatin1Char('=') + t(should) + QLatin1Char(',') + c.headTax +
                                QLatin1Char('=') + t(money - should) + QLatin1Char(',') + c.headAlready +
                                QLatin1Char('=') + t(already) + QLatin1Char(',') + c.headOwe + QLatin1Char('=') +
                                t(should - already) + QStringLiteral(" WHERE BILL_RECORD_ID = ") + key);
        // The commit is reached only on a successful update, so a failed write never commits the
        // locked sums.
        if (ok) tx.commit();
        return ok;
    } catch (const std::exception&) {
        return false;
    }
}

// True as soon as one payment or receipt row points at the bill.
bool StockBillHasMoneyRows(const QString& id) {
    return QueryNumber(kDb, QStringLiteral("SELECT COUNT(BILL_RECORD_ID) FROM KV_STOCK_MONEY_TABLE WHERE BILL_RECORD_ID =") +
                                Quoted(id)) > 0;
}

// Matches the typed text anywhere in the id or the name and sorts by that same column. An empty
// text becomes '%%' and matches every provider.
QString ProviderLookupSql(bool byName, const QString& typed) {
    const QString column = byName ? QStringLiteral("PROVIDER_NAME") : QStringLiteral("PROVIDER_ID");
    return QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE WHERE ") + column + QStringLiteral("  LIKE ") +
           Quoted(QStringLiteral("%") + typed + QStringLiteral("%")) + QStringLiteral(" ORDER BY ") + column;
}

// Same substring match on the goods code or name. It returns only the six columns a goods row
// needs.
QString GoodsLookupSql(bool byName, const QString& typed) {
    const QString column = byName ? QStringLiteral("A.ENDPRODUCT_NAME") : QStringLiteral("A.ENDPRODUCT_ID");
    return QStringLiteral("SELECT A.ENDPRODUCT_ID,A.ENDPRODUCT_NAME,A.ENDPRODUCT_UNIT,A.SELL_PRICE,A.COST_PRICE,A.ENDPRODUCT_TYPE_ID "
                          " FROM BOM_ENDPRODUCT_TABLE A WHERE  ") +
           column + QStringLiteral(" LIKE ") + Quoted(QStringLiteral("%") + typed + QStringLiteral("%")) +
           QStringLiteral(" ORDER BY ") + column;
}

// Both parts must be non-empty, and one row must match id and name exactly. An empty id or name
// returns false without querying.
bool ProviderOnFile(const QString& id, const QString& name) {
    return !id.isEmpty() && !name.isEmpty() &&
           QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM KV_PROVIDER_TABLE WHERE PROVIDER_ID = ") + Quoted(id) +
                                QStringLiteral(" AND PROVIDER_NAME = ") + Quoted(name)) > 0;
}

bool GoodsOnFile(const QString& id, const QString& name) {
    return !id.isEmpty() && !name.isEmpty() &&
           QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = ") + Quoted(id) +
                                QStringLiteral(" AND ENDPRODUCT_NAME = ") + Quoted(name)) > 0;
}


// Configures the head query for one kind. Labels switch between purchase and return wording, and
// only the return head gets the RETURN_CAUSE column.
void SetUpStockBillHead(TKVQuery& head, StockBillKind kind, const QString& user, const QDate& today) {
    const StockColumns& c = StockColumnsOf(kind);
    const bool ret = kind == StockBillKind::Return;
    const QString day = today.toString(Qt::ISODate);
    const QString lineName = ret ? S("退货商品明细") : S("入库商品明细");
    const QString dateLabel = ret ? S("退货日期") : S("采购日期");
    const QString shouldLabel = ret ? S("实退金额") : S("实购金额");
    const QString alreadyLabel = ret ? S("已收金额") : S("已付金额");
    const QString oweLabel = ret ? S("未收金额") : S("未付金额");
    head.setTableName(S("KV_STOCK_MASTER_TABLE"));
    head.useTableStatements();
    head.KeyValue = S("BILL_RECORD_ID");
    head.DetailTable = S("KV_STOCK_DETAIL_TABLE");
    head.DetailDError = lineName;
    head.FieldsData = {
        {.FieldName = "BILL_ID", .DisplayLabel = "单据编号", .DisplayWidth = 14, .Footer = "@Count", .FindKind = "T", .Required = true},
        {.FieldName = "BILL_DATE", .DisplayLabel = dateLabel, .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
        {.FieldName = "PROVIDER_ID", .DisplayLabel = "厂商编号", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "PROVIDER_NAME", .DisplayLabel = "厂商名称", .DisplayWidth = 20, .FindKind = "DT", .Required = true},
        {.FieldName = "PROVIDER_REGION_ID", .DisplayLabel = "厂商区域", .DisplayWidth = -2, .FindKind = "BS"},
        {.FieldName = c.headMoney, .DisplayLabel = ret ? "采购金额" : "商品金额", .Footer = "@Sum", .Kind = "N", .FindKind = "T"},
        {.FieldName = c.headTax, .DisplayLabel = "税金折扣", .Footer = "@Sum", .Kind = "N", .FindKind = "T"},
        {.FieldName = c.headShould, .DisplayLabel = shouldLabel, .Footer = "@Sum", .Kind = "N", .FindKind = "T"},
        {.FieldName = c.headAlready, .DisplayLabel = alreadyLabel, .Footer = "@Sum", .Kind = "N", .FindKind = "T"},
        {.FieldName = c.headOwe, .DisplayLabel = oweLabel, .Footer = "@Sum", .Kind = "N", .FindKind = "T"},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "经办人员", .DisplayWidth = 8, .FindKind = "DT"},
        {.FieldName = "INVOICE_TYPE", .DisplayLabel = "发票类别", .DisplayWidth = 8, .FindKind = "DT"},
        {.FieldName = "INVOICE_ID", .DisplayLabel = "发票编号", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 8, .Extra = "未审核;已审核", .FindKind = "B"},
        {.FieldName = "VERIFY_NAME", .DisplayLabel = "审核人员", .DisplayWidth = 8, .FindKind = "T"},
        {.FieldName = "VERIFY_DATE", .DisplayLabel = "审核日期", .Kind = "D", .FindKind = "D"},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20, .FindKind = "T"}};
    if (ret) head.FieldsData.push_back({.FieldName = "RETURN_CAUSE", .DisplayLabel = "退货原因", .DisplayWidth = 12, .FindKind = "T"});

    // Each kind counts its own yearly series: stock-in and return numbers never mix.
    head.InsertData = {
        {.FieldName = "BILL_RECORD_ID", .Kind = "T", .Prefix = c.prefix},
        {.FieldName = "BILL_TYPE", .Label = "单据类别", .Value = c.billType, .Kind = "A"},
        {.FieldName = "PLAN_TYPE", .Label = "帐款类别", .Value = c.planType, .Kind = "A"},
        {.FieldName = "STATUS", .Label = "状态", .Value = "未审核", .Kind = "A"},
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = user, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = day, .Kind = "A"}};
    // Each edit stamps the current user and today's date.
    head.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = user},
                     {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = day}};
    // A head is accepted only when its provider id and name match one provider row together; on a
    // match, PROVIDER_REGION_ID is copied from that row.
    TCheckData provider;
    provider.Fields = {{.FieldName = "PROVIDER_ID", .ColumnName = "PROVIDER_ID"},
                       {.FieldName = "PROVIDER_NAME", .ColumnName = "PROVIDER_NAME"}};
    provider.Message = S("供货厂商资料数据库中找不到该名称的供货厂商");
    provider.SqlHead = S("SELECT PROVIDER_REGION_ID FROM KV_PROVIDER_TABLE WHERE ");
    provider.CopyFields = S("PROVIDER_REGION_ID");
    provider.KeyField = S("PROVIDER_NAME");
    head.CheckData = {provider};
    // The auto-number switch is read once here. When it is on, BILL_ID is generated with a width
    // of 11 and counted only among rows of this bill type.
    if (IsAutoNumbered(c.autoSwitch)) {
        TInsertData number{.FieldName = "BILL_ID", .Label = "单据编号", .Width = 11, .Kind = "Y"};
        number.ExtraCondition = S("BILL_TYPE = ") + Quoted(c.billType);
        head.InsertData.push_back(number);
    }
    // Captures kind and day by value, so the handler stays valid after setup returns; the switch
    // is read again for each new record. When numbering is manual, BILL_ID starts as two blanks
    // that BeforePost strips before the row is saved.
    head.OnNewRecord = [kind, day](TDataSet& h) {
        h.fieldByName(S("BILL_DATE")).setValue(day);
        if (!IsAutoNumbered(StockColumnsOf(kind).autoSwitch)) h.fieldByName(S("BILL_ID")).setValue(S("  "));
    };
    // The blanks a number was typed after are not part of it.
    head.BeforePost = [](TDataSet& h) {
        TField& number = h.fieldByName(S("BILL_ID"));
        if (number.asString() != number.asString().trimmed()) number.setValue(number.asString().trimmed());
    };
}

// Lines are read per bill in DETAIL_RECORD_ID order; each line's goods code and name must match
// one goods row together.
void SetUpStockBillLines(TKVQuery& lines, TKVQuery& head, StockBillKind kind, const QString& user, const QDate& today) {
    const StockColumns& c = StockColumnsOf(kind);
    const QString day = today.toString(Qt::ISODate);
    const QString shouldLabel = kind == StockBillKind::Return ? S("实退金额") : S("实购金额");
    lines.setTableName(S("KV_STOCK_DETAIL_TABLE"));
    lines.useTableStatements();
    lines.setSql(S("SELECT * FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = :BILL_RECORD_ID ORDER BY DETAIL_RECORD_ID"));
    lines.FieldsData = {
        {.FieldName = "DETAIL_RECORD_ID", .DisplayLabel = "序号", .DisplayWidth = 4},
        {.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = 14, .Footer = "@Count", .Required = true},
        {.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 20, .Required = true},
        {.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 6},
        {.FieldName = c.price, .DisplayLabel = "商品单价", .Kind = "N"},
        {.FieldName = c.number, .DisplayLabel = "商品数量", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = c.money, .DisplayLabel = "商品金额", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = c.tax, .DisplayLabel = "税金折扣", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = c.detail, .DisplayLabel = shouldLabel, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = c.costPrice, .DisplayLabel = "成本价", .Kind = "N"},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 16}};
    TCheckData known;
    known.Fields = {{.FieldName = "ENDPRODUCT_ID", .ColumnName = "ENDPRODUCT_ID"},
                    {.FieldName = "ENDPRODUCT_NAME", .ColumnName = "ENDPRODUCT_NAME"}};
    known.Message = S("商品资料数据库中没有此商品记录");
    known.SqlHead = S("SELECT ENDPRODUCT_ID FROM BOM_ENDPRODUCT_TABLE WHERE ");
    lines.CheckData = {known};
    // Kind B copies BILL_RECORD_ID from the head query, so a new line belongs to the head's
    // current bill.
    lines.InsertData = {
        {.FieldName = "BILL_RECORD_ID", .Value = "BILL_RECORD_ID", .SourceDataSet = &head, .Kind = "B"},
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = user, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = day, .Kind = "A"}};
    lines.AfterInsert = [&head](TDataSet& line) {
        const QString record = head.fieldByName(S("BILL_RECORD_ID")).asString();
        const double last = QueryNumber(
            kDb, S("SELECT MAX(DETAIL_RECORD_ID) FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = ") + Quoted(record));
        line.fieldByName(S("DETAIL_RECORD_ID")).setValue(int(last) + 1);
    };
}

}  // namespace kv
