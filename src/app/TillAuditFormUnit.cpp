/*
 * Lists the till's audit rows for one date range, read only, on the analyze-form base. The
 * constructor describes the fields and sets the range dialog. firstShow grants every command and
 * hands the field descriptions to the find dialog. showRange stores the range as ISO text in from_
 * and to_, and findClick and printClick reuse it, so a find or a print covers the days last
 * listed. A find splits the range statement at a marker and puts the dialog's condition between
 * the halves.
 */
#include "app/TillAuditFormUnit.h"

#include "controls/FindFormDialog.h"
#include "controls/KVNDBGridUnit.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "data/TillAudit.h"
#include "forms/AnalyzeSelectFormUnit.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"

#include <QToolButton>

namespace kv {

namespace {
// The printed columns as (field, caption) pairs: the eight grid columns, leaving out the cashier
// id and the hidden record id. The list is built once, on first use.
const std::vector<std::pair<QString, QString>>& columns() {
    static const std::vector<std::pair<QString, QString>> c = {
        {QStringLiteral("AUDIT_TIME"), QStringLiteral("时间")},          {QStringLiteral("AUDIT_KIND"), QStringLiteral("操作")},
        {QStringLiteral("USE_NAME"), QStringLiteral("收银员")},          {QStringLiteral("SELL_ID"), QStringLiteral("单据编号")},
        {QStringLiteral("ENDPRODUCT_ID"), QStringLiteral("商品编码")},   {QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("商品名称")},
        {QStringLiteral("OLD_VALUE"), QStringLiteral("原值")},           {QStringLiteral("NEW_VALUE"), QStringLiteral("新值")}};
    return c;
}
// The same title is used by the listing, the find and the print, so all three name the same days.
QString heading(const QString& from, const QString& to) {
    return QStringLiteral("收银操作记录: ") + from + QStringLiteral(" 至 ") + to;
}
}  // namespace

TTillAuditForm::TTillAuditForm(QWidget* owner) : TKVAnalyzeForm(owner) {
    setObjectName(QStringLiteral("TillAuditForm"));
    setWindowTitle(QStringLiteral("收银操作记录"));
    Query.setTableName(QStringLiteral("SYS_TILL_AUDIT_TABLE"));
    Query.FieldsData = {
        {.FieldName = "AUDIT_TIME", .DisplayLabel = "时间", .DisplayWidth = 22, .FindKind = "T"},
        {.FieldName = "AUDIT_KIND", .DisplayLabel = "操作", .DisplayWidth = 12, .FindKind = "T"},
        {.FieldName = "USE_ID", .DisplayLabel = "收银员编号", .DisplayWidth = 12, .FindKind = "T"},
        {.FieldName = "USE_NAME", .DisplayLabel = "收银员", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "SELL_ID", .DisplayLabel = "单据编号", .DisplayWidth = 16, .FindKind = "T"},
        {.FieldName = "SELL_RECORD_ID", .DisplayLabel = "纪录编号", .Visible = false},
        {.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 20, .FindKind = "T"},
        {.FieldName = "OLD_VALUE", .DisplayLabel = "原值", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "NEW_VALUE", .DisplayLabel = "新值", .DisplayWidth = 14, .FindKind = "T"},
    };
    SelectForm = new TKVAnalyzeSelectForm(QStringLiteral("收银操作记录"), this);
    // The dialog starts on today to today, so a first statistic lists only today's rows.
    SelectForm->setRange(QDate::currentDate(), QDate::currentDate());
    findDialog = new TFindSimpleFormDialog(this);
    findDialog->Caption = QStringLiteral("收银操作记录");
    resize(900, 520);
}

void TTillAuditForm::firstShow() {
    // The base setup runs first, so the rights and enabled buttons set after it are the ones that
    // stay.
    TKVAnalyzeForm::firstShow();
    // Administrators only reach this window (the menu checks); every command is theirs.
    FormRights = TFormRights::all();
    prepareDataSource(*DS);
    button_print->setEnabled(true);
    button_analyze->setEnabled(true);
    findDialog->setFields(Query.FieldsData);
}

void TTillAuditForm::showRange(const QDate& from, const QDate& to) {
    // Both dates become yyyy-MM-dd text, and that text feeds the statement, the title and any
    // later find or print.
    from_ = from.toString(Qt::ISODate);
    to_ = to.toString(Qt::ISODate);
    // The find dialog's all-rows statement is this range statement, not the whole table.
    findDialog->AllRowsSql = TillAuditSql(from_, to_);
    runStatistic(TillAuditSql(from_, to_), heading(from_, to_));
}

void TTillAuditForm::statistic() { showRange(SelectForm->fromDate(), SelectForm->toDate()); }

void TTillAuditForm::findClick() {
    // Before any listing, from_ and to_ may still be empty, so a find is refused before a
    // statement is built.
    if (!Query.active()) AbortAction();
    // The condition stays inside the chosen days: head + condition + tail.
    const QString marked = TillAuditSql(from_, to_, QStringLiteral("@@"));
    const QString head = marked.section(QStringLiteral("@@"), 0, 0);
    const QString tail = marked.section(QStringLiteral("@@"), 1);
    // The query is rerun only when FindStatement yields a statement, and it keeps the same range
    // title.
    if (const auto sql = FindStatement(*findDialog, head, tail)) runStatistic(*sql, heading(from_, to_));
}

void TTillAuditForm::printClick() {
    // With nothing listed there is nothing to print.
    if (!Query.active()) return;
    TReportDefinition report = ListReportFor(heading(from_, to_), columns(), Query);
    report.footerText = QStringLiteral("打印人:") + AppUserName;
    TPreviewOptions paper;
    paper.PrintOptionMode = true;
    // The paper choices are separated by ';'. The index read under "RepTillAudit", with 0 passed
    // as its default, picks one, and landscape is the first choice here.
    paper.PrintOptions = QStringLiteral("A4横向打印;A4");
    paper.PrintSettingName = QStringLiteral("RepTillAudit");
    paper.PrintOptionIndex = ReadPrintOption(paper.PrintSettingName, 0);
    report.paper = PaperFromOption(OptionItem(paper.PrintOptions, paper.PrintOptionIndex));
    PreviewReport(report, Query, paper, this);
}

// Factory that returns the window as its base form type.
TKVBaseForm* NewTillAuditForm(QWidget* owner) { return new TTillAuditForm(owner); }

}  // namespace kv
