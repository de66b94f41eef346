#pragma once
// The four statistics reports without widgets: the selection checks, the scope of a
// selection (captions and conditions), and each report's grouped statement, heading
// and the statement of its "[B]" page.

#include <QDate>
#include <QString>
#include <QStringList>

#include "data/KVQuery.h"
#include "goods/GoodsSales.h"
#include "printing/KVExcelUnit.h"
#include "printing/ReportEngine.h"

#include <vector>

namespace kv {

// The selection window's checks in order; empty when the choice may run, else the
// warning and (focus) 0 for "起始日期", 1 for "终止日期", 2 for the choices.
struct SelectionCheck {
    QString message;
    int focus = -1;
    QDate from, to;
};
// goodsWindow: the two goods reports also need a scope and a sort choice (-1: none).
SelectionCheck CheckSelection(const QString& fromText, const QString& toText, bool goodsWindow, int scopeChoice, int sortChoice);

enum class ReportKind { PayReturn, PlanReturn, StockEndproduct, SellEndproduct };

// A caption shown in the heading and the SQL condition it stands for.
struct ScopePart {
    QString caption;
    QString condition;
    bool empty() const { return caption.isEmpty(); }
};
// Status choice 0 "统计状态是已审核", 1 "统计状态是未审核", 2 "全部统计".
ScopePart StatusPart(int statusChoice);
ScopePart ProviderPart(const QString& name, const QString& code);
ScopePart RegionPart(const QString& regionName, const QString& regionCondition);
ScopePart EmployeePart(const QString& employeeName);
// The provider part, then the status part added.
ScopePart CombineScope(const ScopePart& provider, const ScopePart& status);

QStringList StatusChoices();
QStringList ProviderScopeChoices();
QStringList PayReturnSortChoices();
QStringList PlanReturnSortChoices();
QStringList StockEndproductSortChoices();
QStringList SellEndproductSortChoices();
QStringList GoodsScopeChoices();

// "统计范围：" + captions joined by two blanks (nothing without one), then "  " + dates.
QString ReportHeading(const QStringList& captions, const QDate& from, const QDate& to);

// Payment and receipt report (KV_STOCK_MONEY_TABLE by provider).
QString PayReturnWhere(const QDate& from, const QDate& to, const ScopePart& scope);
QString PayReturnSql(const QString& where, int sortChoice);
QString PayReturnDetailSql(const QString& providerId, const QString& providerName, const QString& where);

// Receivables and payables report (KV_STOCK_MASTER_TABLE by provider).
QString PlanReturnWhere(const QDate& from, const QDate& to, const ScopePart& scope);
QString PlanReturnSql(const QString& where, int sortChoice);
QString PlanReturnDetailSql(const QString& providerId, const QString& providerName, const QString& where);

// Purchase goods report (KV_STOCK_DETAIL_TABLE by goods).
QString StockEndproductSql(const QDate& from, const QDate& to, const ScopePart& providerScope, const ScopePart& category,
                           int sortChoice);
// Sales goods report (settled KV_POS_DETAIL_TABLE by goods).
QString SellEndproductSql(const QDate& from, const QDate& to, const ScopePart& category, int sortChoice);
QString SellEndproductHeading(const QDate& from, const QDate& to, const ScopePart& category);

// The report's list columns (labels, footers) and those of its page "[B]".
std::vector<TFieldsData> ReportListFields(ReportKind kind);
std::vector<TFieldsData> ReportDetailFields(ReportKind kind);

// What "打印F11" prints of the list (or of the page "[B]" with `detail`), and for the two
// goods reports what "导到Excel" writes: each list column with the totals under it,
// money as money, quantities as quantities.
struct SumReportPrint {
    TReportDefinition report;
    TExcelExport excel;  // empty for the provider reports
};
SumReportPrint SumReportPrintOf(ReportKind kind, bool detail, const QString& heading, TDataSet& data,
                                const std::vector<TFieldsData>& listFields);

}  // namespace kv
