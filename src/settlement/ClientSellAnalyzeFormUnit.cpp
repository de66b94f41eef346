/*
 * Ranks members by settled sales or returns over a chosen period. TSelectClientSumAnalyzeForm
 * gathers the period and the order and refuses an invalid period. statistic rereads the same
 * fields and hands MemberRankingSql's query and a date-range heading to runStatistic. printClick
 * turns the listed rows into an A4 preview with totals and an Excel export of the same columns.
 */
#include "settlement/ClientSellAnalyzeFormUnit.h"

#include "controls/KVComboEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "forms/AnalyzeLogic.h"
#include "members/MemberReports.h"
#include "printing/PrevFormUnit.h"
#include "settlement/MemberQueryLogic.h"
#include "settlement/SalesGrids.h"
#include "settlement/SettlementWindows.h"
#include "forms/PrintGuard.h"

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {
QString S(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// The two order buttons share one group box, so they are exclusive; sales order is the default.
TSelectClientSumAnalyzeForm::TSelectClientSumAnalyzeForm(QWidget* parent)
    : TKVAnalyzeSelectForm(QStringLiteral("统计报表选择窗口"), parent) {
    setObjectName(S("SelectClientSumAnalyzeForm"));
    auto* box = new QGroupBox(S("排序方式"), this);
    BySales = new QRadioButton(S("按销售金额排序"), box);
    ByReturns = new QRadioButton(S("按退货金额排序"), box);
    BySales->setChecked(true);
    auto* row = new QHBoxLayout(box);
    row->addWidget(BySales);
    row->addWidget(ByReturns);
    choicesLayout()->addWidget(box);
    ButtonOK->setText(S("确定[F3]"));
    ButtonCancel->setText(S("关闭[F4]"));
}

// An invalid period warns and puts the focus on the faulty field: field 0 is the start date, any
// other value the end date.
bool TSelectClientSumAnalyzeForm::checkChoices() {
    const PeriodCheck p = CheckPeriod(EditFromDate->text(), EditToDate->text());
    if (p.ok()) return true;
    ShowWarning(p.message);
    (p.field == 0 ? EditFromDate : EditToDate)->setFocus();
    return false;
}

// The find button is hidden; rows come only through the selection dialog.
TKVClientSellAnalyzeForm::TKVClientSellAnalyzeForm(QWidget* owner) : TKVAnalyzeForm(owner) {
    setObjectName(S("KVClientSellAnalyzeForm"));
    setWindowTitle(S("会员消费金额数据统计报表窗口"));
    RightGroupName = S("数据统计报表");
    RightProgramName = S("会员消费金额数据统计报表");
    button_find->hide();
    // Select keeps the typed pointer that statistic reads the choices from; SelectForm holds the
    // same dialog for the base form.
    Select = new TSelectClientSumAnalyzeForm(this);
    SelectForm = Select;
    // The @Sum footers total each numeric column in the grid, under the "合计:" label of the card
    // column.
    Query.FieldsData = {{.FieldName = "CLIENT_ID", .DisplayLabel = "会员卡号", .DisplayWidth = 16, .Footer = "合计:"},
                        {.FieldName = "SELL_TOTAL_REAL_MONEY", .DisplayLabel = "销售金额", .Footer = "@Sum", .Kind = "N"},
                        {.FieldName = "RETURN_TOTAL_REAL_MONEY", .DisplayLabel = "退货金额", .Footer = "@Sum", .Kind = "N"},
                        {.FieldName = "SELL_INTEGRAL", .DisplayLabel = "会员积分", .Footer = "@Sum", .Kind = "N"}};
    DBGrid1->LayoutFormName = S("ClientSellAnalyzeForm");
    DBGrid1->LayoutTable = S("SYS_CLIENT_SELL_ANALYZE_TABLE");
    KeepColumnsInFieldsOrder(DBGrid1);
    LabelHeading->setAlignment(Qt::AlignCenter);
    resize(720, 560);
}

// Rechecks the period from the dialog's fields and returns silently when it is invalid; only
// checkChoices warns. ByReturns checked ranks by returns, otherwise by sales.
void TKVClientSellAnalyzeForm::statistic() {
    const PeriodCheck p = CheckPeriod(Select->EditFromDate->text(), Select->EditToDate->text());
    if (!p.ok()) return;
    runStatistic(MemberRankingSql(p.from, p.to, Select->ByReturns->isChecked()),
                 ChineseDateText(p.from) + S(" --- ") + ChineseDateText(p.to));
}

// Nothing is printed for an empty list. The summary line totals the three numeric columns from the
// listed rows; the points total passes false where the two money totals pass true.
void TKVClientSellAnalyzeForm::printClick() {
    if (!HasRowsToPrint(Query)) return;
    TListPrint p;
    p.report.title = S("会员消费金额统计报表");
    p.report.headerLines = {AppStoreName, LabelHeading->text()};
    p.report.paper = TReportPaper::A4Portrait();
    p.report.footerText = S("打印日期:") + AppToday;
    p.report.columns = {{S("序号"), {}, 5, Qt::AlignRight},
                        {S("会员卡号"), S("CLIENT_ID"), 16},
                        {S("销费金额"), S("SELL_TOTAL_REAL_MONEY"), 14, Qt::AlignRight, false, 2},
                        {S("退货金额"), S("RETURN_TOTAL_REAL_MONEY"), 14, Qt::AlignRight, false, 2},
                        {S("会员积分"), S("SELL_INTEGRAL"), 12, Qt::AlignRight}};
    p.report.summaryLines = {S("合计：") + S("销费金额 ") + FormatMoney(10, true, ColumnSum(Query, S("SELL_TOTAL_REAL_MONEY"))) +
                             S("    退货金额 ") + FormatMoney(10, true, ColumnSum(Query, S("RETURN_TOTAL_REAL_MONEY"))) +
                             S("    会员积分 ") + FormatMoney(10, false, ColumnSum(Query, S("SELL_INTEGRAL")))};
    p.excel.ReportName = p.report.title;
    // The export lists the same fields as the report, without the sequence column.
    p.excel.Fields = {{S("CLIENT_ID"), S("会员卡号")}, {S("SELL_TOTAL_REAL_MONEY"), S("销费金额")},
                      {S("RETURN_TOTAL_REAL_MONEY"), S("退货金额")}, {S("SELL_INTEGRAL"), S("会员积分")}};
    // The preview is shown without blocking, parented to this window, and exports from the same
    // query.
    auto* form = new TPrevForm(this);
    form->Excel = p.excel;
    form->setExcelDataSet(&Query);
    form->setPages(TReportPages(p.report, Query));
    form->show();
}

TKVBaseForm* NewKVClientSellAnalyzeForm(QWidget* owner) { return new TKVClientSellAnalyzeForm(owner); }

}  // namespace kv
