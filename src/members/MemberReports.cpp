/*
 * Builds the member list and gift list printouts as plain data. Each builder sums its number
 * columns with ColumnSum, takes the shared page frame from ListReport, sets the printed columns
 * and a single closing totals line, then fills the spreadsheet export with its fields and the same
 * three totals as a footer. The member export carries more fields than the page prints, while the
 * gift export is derived from the printed columns. Nothing is kept between calls.
 */
#include "members/MemberReports.h"

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/DataSet.h"

namespace kv {

namespace {

// Money with the currency sign and points without it, both as "mode 10" (two decimals,
// grouped, trailing zeros dropped).
QString Money(double v) { return FormatMoney(10, true, v); }
QString Plain(double v) { return FormatMoney(10, false, v); }

// The page frame both lists share: the store name as the header line, A4 portrait, the print date
// in the footer and page numbers. Callers add only columns and summary lines.
TReportDefinition ListReport(const QString& title) {
    TReportDefinition r;
    r.title = title;
    r.headerLines = {AppStoreName};
    r.paper = TReportPaper::A4Portrait();
    r.footerText = QStringLiteral("打印日期:") + AppToday;
    r.pageNumbers = true;
    return r;
}

}  // namespace

double ColumnSum(const TDataSet& data, const QString& field) {
    const TField* f = data.active() ? data.findField(field) : nullptr;
    if (!f) return 0;
    double sum = 0;
    for (int row = 0; row < data.recordCount(); ++row) sum += data.valueAt(row, f->index()).toDouble();
    return sum;
}

TListPrint MemberListPrint(TDataSet& clients) {
    const double used = ColumnSum(clients, QStringLiteral("SUM_USE_MONEY"));
    const double integral = ColumnSum(clients, QStringLiteral("SUM_INTEGRAL"));
    const double guerdon = ColumnSum(clients, QStringLiteral("SUM_GUERDON_MONEY"));
    TListPrint p;
    p.report = ListReport(QStringLiteral("会员卡资料报表"));
    // The first column has no field and holds the row number; that empty field is what the gift
    // export's loop skips.
    p.report.columns = {{QStringLiteral("序号"), {}, 5, Qt::AlignRight},
                        {QStringLiteral("会员卡号"), QStringLiteral("CLIENT_ID"), 14},
                        {QStringLiteral("办卡日期"), QStringLiteral("CLIENT_DATE"), 10},
                        {QStringLiteral("会员名称"), QStringLiteral("CLIENT_NAME"), 20},
                        {QStringLiteral("状态"), QStringLiteral("STATUS"), 8},
                        {QStringLiteral("消费累计"), QStringLiteral("SUM_USE_MONEY"), 12, Qt::AlignRight, false, 2},
                        {QStringLiteral("积分累计"), QStringLiteral("SUM_INTEGRAL"), 10, Qt::AlignRight},
                        {QStringLiteral("赠送累计"), QStringLiteral("SUM_GUERDON_MONEY"), 12, Qt::AlignRight, false, 2}};
    // Points go through Plain, so only the two money totals carry the currency sign.
    p.report.summaryLines = {QStringLiteral("合计：") + QStringLiteral("消费累计 ") + Money(used) +
                             QStringLiteral("    积分累计 ") + Plain(integral) + QStringLiteral("    赠送累计 ") +
                             Money(guerdon)};
    p.excel.ReportName = p.report.title;
    // The export lists sex, birthday, phone, papers, address, reject date and note, which the
    // printed page leaves out.
    p.excel.Fields = {{"CLIENT_ID", "会员卡号"},         {"CLIENT_DATE", "办卡日期"},      {"CLIENT_NAME", "会员名称"},
                      {"CLIENT_SEX", "性别"},            {"CLIENT_BIRTHDAY", "出生日期"},  {"CLIENT_PHONE", "联系电话"},
                      {"CLIENT_CARD_TYPE", "证件类别"},  {"CLIENT_CARD_ID", "证件编号"},   {"CLIENT_ADD", "会员地址"},
                      {"REJECT_DATE", "作废日期"},       {"SUM_USE_MONEY", "消费累计"},    {"SUM_INTEGRAL", "积分累计"},
                      {"SUM_GUERDON_MONEY", "赠送累计"}, {"NOTE", "备注"}};
    p.excel.Footer = {{Money(used), "消费累计合计"}, {Plain(integral), "积分累计合计"}, {Money(guerdon), "赠送累计合计"}};
    return p;
}

TListPrint GiftListPrint(TDataSet& gifts) {
    const double number = ColumnSum(gifts, QStringLiteral("GIFT_NUMBER"));
    const double money = ColumnSum(gifts, QStringLiteral("GIFT_MONEY"));
    const double integral = ColumnSum(gifts, QStringLiteral("DEC_INTEGRAL"));
    TListPrint p;
    p.report = ListReport(QStringLiteral("会员礼品赠送资料报表"));
    p.report.columns = {{QStringLiteral("序号"), {}, 5, Qt::AlignRight},
                        {QStringLiteral("会员卡号"), QStringLiteral("CLIENT_ID"), 14},
                        {QStringLiteral("礼品名称"), QStringLiteral("GIFT_NAME"), 24},
                        {QStringLiteral("赠送日期"), QStringLiteral("GIFT_DATE"), 10},
                        {QStringLiteral("礼品价值"), QStringLiteral("GIFT_MONEY"), 12, Qt::AlignRight, false, 2},
                        {QStringLiteral("赠送数量"), QStringLiteral("GIFT_NUMBER"), 10, Qt::AlignRight},
                        {QStringLiteral("减去积分"), QStringLiteral("DEC_INTEGRAL"), 10, Qt::AlignRight}};
    p.report.summaryLines = {QStringLiteral("合计：") + QStringLiteral("礼品价值 ") + Money(money) +
                             QStringLiteral("    赠送数量 ") + Plain(number) + QStringLiteral("    减去积分 ") +
                             Plain(integral)};
    p.excel.ReportName = p.report.title;
    // Every printed column with a field becomes an export field with its caption, in column order;
    // the row-number column is dropped.
    for (const TReportColumn& c : p.report.columns)
        if (!c.field.isEmpty()) p.excel.Fields.push_back({c.field, c.caption});
    p.excel.Footer = {{Money(money), "礼品价值合计"}, {Plain(number), "赠送数量合计"}, {Plain(integral), "减去积分合计"}};
    return p;
}

}  // namespace kv
