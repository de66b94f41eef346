/*
 * Builds TListPrint descriptions, a report layout plus its export columns, for the settled-ticket
 * list, the settlement list and one settlement's goods, and works out the tender breakdowns
 * printed under them. Each print starts from ListReport, fills columns with the Text, Amount and
 * Serial helpers, appends summary lines and signatures, then ExportColumns copies each column that
 * has a field into the export list. Totals are summed from the data set at print time with
 * ColumnSum. Tender lines come from the kept tender rows of the listed tickets (KeptTicketTenders)
 * or from the tenders and cash counts saved with each settlement (SettlementTenderReportLines).
 */
#include "settlement/SalesReports.h"

#include <QSet>
#include <algorithm>

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/DataSet.h"
#include "platform/Settings.h"
#include "settlement/SettlementLogic.h"

namespace kv {

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }
// Every amount of a page in one format: two decimals, the currency sign.
QString Money(double v) { return FormatMoney(2, true, v); }

// Header is the store name, footer the print date, pages numbered; landscape picks A4 landscape,
// which the second designs and the goods report use for their extra columns.
TReportDefinition ListReport(const QString& title, bool landscape) {
    TReportDefinition r;
    r.title = title;
    r.headerLines = {AppStoreName};
    r.paper = landscape ? TReportPaper::A4Landscape() : TReportPaper::A4Portrait();
    r.footerText = S("打印日期:") + AppToday;
    r.pageNumbers = true;
    return r;
}

TReportColumn Text(const char* caption, const char* field, int width) { return {S(caption), S(field), width}; }
// Right-aligned with two decimals; the decimals value of 2 is also what TotalsLine uses to choose
// the columns it sums.
TReportColumn Amount(const char* caption, const char* field, int width = 11) {
    return {S(caption), S(field), width, Qt::AlignRight, false, 2};
}
// Without a field, the serial column is left out of the export and of the totals line.
TReportColumn Serial() { return {S("序号"), {}, 5, Qt::AlignRight}; }

// "合计:" and each named column's sum with its caption.
QString TotalsLine(TDataSet& data, const std::vector<TReportColumn>& columns) {
    // Only columns built with two decimals are summed, so quantity columns, the serial and text
    // columns stay out; e.g. the goods report's SELL_NUMBER column is not in its totals line.
    QString line = S("合计:");
    for (const TReportColumn& c : columns)
        if (c.decimals == 2) line += S("  ") + c.caption + S(" ") + Money(ColumnSum(data, c.field));
    return line;
}

// One line with both signature captions, spaced apart for handwriting.
void Signatures(TReportDefinition& r) { r.summaryLines << S("制表：") + S("                    ") + S("审核："); }

// The export takes the report's title as its name and the same captions as the printed columns.
void ExportColumns(TListPrint& p) {
    p.excel.ReportName = p.report.title;
    for (const TReportColumn& c : p.report.columns)
        if (!c.field.isEmpty()) p.excel.Fields.push_back({c.field, c.caption});
}

}  // namespace

namespace {
// "付款方式:" and what each tender took less what it paid back.
QString TenderReportLine(const QList<TenderTotal>& tenders) {
    QString line = S("付款方式:");
    for (const TenderTotal& t : tenders) line += S("  ") + t.name + S(" ") + Money(t.net());
    return line;
}
}  // namespace

// Returns an empty list when the data set has no SELL_RECORD_ID column; otherwise cash comes
// first, then each non-cash tender.
QList<TenderTotal> KeptTicketTenders(TDataSet& tickets) {
    const TField* idField = tickets.findField(S("SELL_RECORD_ID"));
    if (!idField) return {};
    QSet<QString> ids;
    double sellIn = 0, returnOut = 0;
    // Reads the shown value as text and parses it as money; a missing column counts 0.
    const auto num = [&tickets](int row, const char* f) {
        const TField* field = tickets.findField(S(f));
        return field ? ParseMoney(ValueText(tickets.valueAt(row, field->index()))) : 0.0;
    };
    for (int row = 0; row < tickets.recordCount(); ++row) {
        // The ids limit the tender rows read below to the tickets of this data set.
        ids.insert(ValueText(tickets.valueAt(row, idField->index())));
        // What a ticket took in is its paid amount less credit, e.g. a sale of 100 with 30 on
        // credit adds 70.
        sellIn += num(row, "SELL_TOTAL_REAL_MONEY") - num(row, "SELL_TOTAL_OWE_MONEY");
        returnOut += num(row, "RETURN_TOTAL_REAL_MONEY") - num(row, "RETURN_TOTAL_OWE_MONEY");
    }
    // What the other tenders took of these tickets; the rest was cash.
    QList<TenderTotal> list;
    // Every active non-cash tender gets an entry, even at zero, in LoadTenders' order.
    const QList<Tender> active = LoadTenders();
    const Tender cashTender = CashTender(active);
    TenderTotal cash{cashTender.id, cashTender.name, true, 0, 0};
    for (const Tender& t : active)
        if (!t.cash) list.append({t.id, t.name, false, 0, 0});
    // Reads the non-cash tender rows of all kept tickets, summed per ticket and tender; a NULL
    // CASH_TENDER counts as non-cash. The filter to this data set's tickets is done in the loop.
    Statement st = Database::main().prepare(S(
        "SELECT t.SELL_RECORD_ID, t.TENDER_ID, MAX(t.TENDER_NAME), MAX(m.SELL_TYPE), SUM(t.TENDER_MONEY) FROM KV_POS_TENDER_TABLE t "
        "JOIN KV_POS_MASTER_TABLE m ON m.SELL_RECORD_ID = t.SELL_RECORD_ID WHERE t.CASH_TENDER IS NULL OR t.CASH_TENDER <> '是' "
        "GROUP BY t.SELL_RECORD_ID, t.TENDER_ID"));
    while (st.next()) {
        if (!ids.contains(st.value(0).toString())) continue;
        const QString id = st.value(1).toString();
        auto it = std::find_if(list.begin(), list.end(), [&id](const TenderTotal& t) { return t.id == id; });
        // A tender missing from the active list still gets its own entry, named from the kept row.
        if (it == list.end()) it = list.insert(list.end(), {id, st.value(2).toString(), false, 0, 0});
        const double money = st.value(4).toDouble();
        // Money on a "客户退货" ticket was paid back; on any other ticket it was taken.
        if (st.value(3).toString() == S("客户退货")) it->ret += money;
        else it->sell += money;
    }
    // Cash is the remainder, e.g. tickets took 500 less credit, card 200 and voucher 50, so cash
    // took 250.
    cash.sell = sellIn;
    cash.ret = returnOut;
    for (const TenderTotal& t : std::as_const(list)) {
        cash.sell -= t.sell;
        cash.ret -= t.ret;
    }
    // Rounded to two decimals so the subtractions leave no float residue in the printed amounts.
    cash.sell = ParseMoney(RoundText(2, S("四舍五入"), cash.sell));
    cash.ret = ParseMoney(RoundText(2, S("四舍五入"), cash.ret));
    list.prepend(cash);
    return list;
}

// Merges the tenders of the settlements by tender id: the first settlement seen gives an entry's
// name and cash flag, later ones add their amounts.
QStringList SettlementTenderReportLines(const QStringList& ids) {
    QList<TenderTotal> sums;
    double expected = 0, counted = 0;
    bool anyCount = false;
    for (const QString& id : ids) {
        for (const TenderTotal& t : SettlementTenders(id)) {
            auto it = std::find_if(sums.begin(), sums.end(), [&t](const TenderTotal& s) { return s.id == t.id; });
            if (it == sums.end()) {
                sums << t;
            } else {
                it->sell += t.sell;
                it->ret += t.ret;
            }
        }
        // Only settlements with a cash count add to the expected and counted sums.
        if (const std::optional<CashCount> c = SettlementCashCount(id)) {
            anyCount = true;
            expected += c->expected;
            counted += c->counted;
        }
    }
    QStringList lines;
    // No tender line when AnyNonCash finds no non-cash tender, so a cash-only day prints none.
    if (AnyNonCash(sums)) lines << TenderReportLine(sums);
    if (anyCount)
        lines << S("现金清点:  应有现金 ") + Money(expected) + S("  实点现金 ") + Money(counted) + S("  差额 ") +
                     Money(counted - expected);
    return lines;
}

namespace {
// One id per settlement row, in row order; an empty list when the column is missing.
QStringList SumRecordIds(TDataSet& settlements) {
    QStringList ids;
    const TField* f = settlements.findField(S("SUM_RECORD_ID"));
    if (!f) return ids;
    for (int i = 0; i < settlements.recordCount(); ++i) ids << ValueText(settlements.valueAt(i, f->index()));
    return ids;
}
}  // namespace

// Empty or non-numeric text converts to 0, which keeps the first design.
bool SecondDesignChosen(const QString& settingName) { return ReadSetting(settingName).trimmed().toDouble() != 0; }

TListPrint SettledTicketsPrint(TDataSet& tickets, bool secondDesign) {
    TListPrint p;
    p.report = ListReport(S("商品销售单据列表"), secondDesign);
    TReportDefinition& r = p.report;
    if (!secondDesign) {
        r.columns = {Text("单据编号", "SELL_ID", 14),         Text("单据时间", "BILL_DATE_TIME", 19),
                     Text("单据类别", "SELL_TYPE", 8),        Amount("单据金额", "BILL_TOTAL_MONEY"),
                     Amount("折扣金额", "BILL_KICKBACK_MONEY"), Amount("需付金额", "BILL_TOTAL_REAL_MONEY"),
                     Amount("赊帐金额", "BILL_TOTAL_OWE_MONEY"), Amount("利润", "BILL_GAIN_MONEY")};
        r.summaryLines << TotalsLine(tickets, r.columns);
    } else {
        r.columns = {Serial(),
                     Text("单据编号", "SELL_ID", 14),
                     Text("单据时间", "BILL_DATE_TIME", 19),
                     Amount("销售金额", "SELL_TOTAL_MONEY", 10),
                     Amount("销售折扣", "SELL_KICKBACK_MONEY", 10),
                     Amount("应付金额", "SELL_TOTAL_REAL_MONEY", 10),
                     Amount("销售赊帐", "SELL_TOTAL_OWE_MONEY", 10),
                     Amount("退货金额", "RETURN_TOTAL_MONEY", 10),
                     Amount("退货折扣", "RETURN_KICKBACK_MONEY", 10),
                     Amount("应退金额", "RETURN_TOTAL_REAL_MONEY", 10),
                     Amount("退货赊欠", "RETURN_TOTAL_OWE_MONEY", 10),
                     Amount("利润", "BILL_GAIN_MONEY", 10)};
        // Columns 3 through 10 of the second design, the eight SELL_ and RETURN_ amounts, leaving
        // out the serial, number, time and profit.
        std::vector<TReportColumn> groups(r.columns.begin() + 3, r.columns.begin() + 11);
        const auto sum = [&tickets](const char* f) { return ColumnSum(tickets, S(f)); };
        const QList<TenderTotal> tenders = KeptTicketTenders(tickets);
        // Taken from column sums, so it adds the sale gain and the return gain of every ticket.
        const double gain = sum("SELL_TOTAL_REAL_MONEY") - sum("SELL_COST_MONEY") +
                            (sum("RETURN_COST_MONEY") - sum("RETURN_TOTAL_REAL_MONEY"));
        r.summaryLines << TotalsLine(tickets, groups);
        // CashNet of the tender list gives the cash figure, which KeptTicketTenders puts at the
        // head.
        r.summaryLines << S("现金合计:") + Money(CashNet(tenders)) + S("    利润:") + Money(gain);
        if (AnyNonCash(tenders)) r.summaryLines << TenderReportLine(tenders);
    }
    Signatures(r);
    ExportColumns(p);
    return p;
}

TListPrint SettlementsPrint(TDataSet& settlements, bool secondDesign) {
    TListPrint p;
    p.report = ListReport(S("商品销售日结记录"), secondDesign);
    TReportDefinition& r = p.report;
    r.columns = {Text("日结日期", "SUM_DATE", 10),
                 Amount("销售金额", "SELL_SUM_MONEY"),
                 Amount("现金合计", "SELL_TOTAL_CASH_MONEY"),
                 Amount("销售成本", "SELL_SUM_COST_MONEY"),
                 Amount("退货金额", "RETURN_SUM_MONEY"),
                 Amount("退货成本", "RETURN_SUM_COST_MONEY"),
                 Amount("退货利润", "RETURN_SUM_GAIN_MONEY"),
                 Amount("销售利润", "SELL_SUM_GAIN_MONEY")};
    // The second design appends five more amounts after the first eight; all are summed in the
    // totals line.
    if (secondDesign)
        for (TReportColumn c : {Amount("实售金额", "SELL_SUM_REAL_MONEY"), Amount("销售赊帐", "SELL_SUM_OWE_MONEY"),
                                Amount("实退金额", "RETURN_SUM_REAL_MONEY"), Amount("退货折扣", "RETURN_SUM_KICKBACK_MONEY"),
                                Amount("退货赊帐", "RETURN_SUM_OWE_MONEY")})
            r.columns.push_back(c);
    r.summaryLines << TotalsLine(settlements, r.columns);
    // Tender lines come from what was saved with each listed settlement, not from its tickets.
    r.summaryLines << SettlementTenderReportLines(SumRecordIds(settlements));
    Signatures(r);
    ExportColumns(p);
    return p;
}

TListPrint SettlementGoodsPrint(TDataSet& goods, const QString& sumDate, const QString& sumRecordId) {
    TListPrint p;
    p.report = ListReport(S("商品销售数据统计报表"), true);
    TReportDefinition& r = p.report;
    r.headerLines << S("日结日期:") + sumDate;
    // Without a settlement id the header shows only the date.
    if (!sumRecordId.isEmpty()) r.headerLines << SettlementTenderReportLines({sumRecordId});
    r.columns = {Serial(),
                 Text("商品编码", "ENDPRODUCT_ID", 14),
                 {S("商品名称"), S("ENDPRODUCT_NAME"), 24, Qt::AlignLeft, false, -1, true},
                 {S("销售数量"), S("SELL_NUMBER"), 9, Qt::AlignRight},
                 Amount("销售折扣", "SELL_KICKBACK_MONEY", 10),
                 Amount("实收金额", "SELL_REAL_MONEY", 10),
                 Amount("销售利润", "SELL_GAIN_MONEY", 10),
                 {S("退货数量"), S("RETURN_NUMBER"), 9, Qt::AlignRight},
                 Amount("退货折扣", "RETURN_KICKBACK_MONEY", 10),
                 Amount("实退金额", "RETURN_REAL_MONEY", 10),
                 Amount("退货利润", "RETURN_GAIN_MONEY", 10)};
    r.summaryLines << TotalsLine(goods, r.columns);
    ExportColumns(p);
    return p;
}

}  // namespace kv
