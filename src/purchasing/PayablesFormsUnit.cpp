/*
 * Provides two browse-only windows over purchasing money: one lists the payable and receivable
 * account rows of KV_STOCK_MASTER_TABLE with their paid and outstanding amounts, the other the
 * payment and receipt rows of KV_STOCK_MONEY_TABLE. Each query opens on a record-id '0' filter,
 * and runFind later refills it from the find dialog plus a sort clause. firstShow has to run
 * first, because it opens the query and hands the dialog its fields. Each move to another row
 * calls followRow, which relabels the verify button and, in the accounts window, enables the pay
 * or the receive button. Verifying toggles the row's status, refreshes the query and finds the
 * same record again.
 */
#include "purchasing/PayablesFormsUnit.h"

#include "controls/FindFormDialog.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "controls/Tag.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "forms/FieldPanel.h"
#include "goods/GoodsTree.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"
#include "purchasing/PayablesLogic.h"
#include "purchasing/PayablesPopupsUnit.h"
#include "purchasing/ProviderPickersUnit.h"

#include <QDate>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {
namespace {
// S reads UTF-8 text such as the Chinese captions; F reads Latin-1 text such as field and table
// names.
QString S(const char* s) { return QString::fromUtf8(s); }
QString F(const char* s) { return QString::fromLatin1(s); }
// True only for an open query that holds at least one row; every handler checks it before reading
// fields.
bool HasRow(const TDataSet& q) { return q.active() && !q.isEmpty(); }
const QColor kUnverified(0xCF, 0xF9, 0xC1);
const QColor kOrange(0xFF, 0x80, 0x40);
// Reads a field by row rather than at the cursor, because the cell painter draws every visible
// row; a field that is not in the query gives an invalid QVariant, which reads as empty text and
// 0.
QVariant At(const TKVQuery& q, int row, const char* field) {
    const TField* f = q.findField(F(field));
    return f ? q.valueAt(row, f->index()) : QVariant();
}
// Browse only: the rows are made elsewhere.
void BrowseOnly(TKVDForm* form, bool withDelete) {
    // Add, edit, save and cancel are always hidden; delete stays only when asked for, and the four
    // record-navigation buttons are shown.
    for (QToolButton* b : {form->button_add, form->button_edit, form->button_save, form->button_cancel}) b->hide();
    if (!withDelete) form->button_delete->hide();
    for (QToolButton* b : {form->button_First, form->button_Prior, form->button_next, form->button_Last}) b->show();
    // The check button starts as verify; followRow switches it to reset on verified rows.
    form->button_check->setText(S("审核F4"));
    form->button_check->show();
}
// AppToday, when set, takes the place of the system date in printed footers.
QString Today() { return AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday; }
}  // namespace

// ---- accounts ----

TStockPlanMoneyForm::TStockPlanMoneyForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(F("StockPlanMoneyForm"));
    setWindowTitle(S("商品采购应收应付帐款管理窗口"));
    RightGroupName = S("商品采购管理");
    RightProgramName = S("商品采购应收应付帐款管理");
    Query.setTableName(F("KV_STOCK_MASTER_TABLE"));
    Query.useTableStatements();
    // Opens on record id '0' until the first find replaces the statement.
    Query.setSql(F("SELECT  *  FROM KV_STOCK_MASTER_TABLE WHERE   BILL_RECORD_ID ='0'"));
    Query.FieldsData = {
        {.FieldName = "BILL_DATE", .DisplayLabel = "帐款日期", .DisplayWidth = 11, .Footer = "合计:", .Kind = "D", .FindKind = "D"},
        {.FieldName = "PLAN_TYPE", .DisplayLabel = "帐款类别", .DisplayWidth = 10, .Extra = "应付帐款;应收帐款", .FindKind = "T"},
        {.FieldName = "BILL_TYPE", .DisplayLabel = "帐款名称", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "BILL_ID", .DisplayLabel = "单据编号", .DisplayWidth = 12, .FindKind = "T"},
        {.FieldName = "PROVIDER_NAME", .DisplayLabel = "厂商名称", .DisplayWidth = 20, .FindKind = "T"},
        {.FieldName = "STOCK_SHOULD_MONEY", .DisplayLabel = "应付金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N", .FindKind = "N"},
        {.FieldName = "STOCK_ALREADY_MONEY", .DisplayLabel = "已付金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N", .FindKind = "N"},
        {.FieldName = "STOCK_OWE_MONEY", .DisplayLabel = "未付金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N", .FindKind = "N"},
        {.FieldName = "RETURN_SHOULD_MONEY", .DisplayLabel = "应收金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N", .FindKind = "N"},
        {.FieldName = "RETURN_ALREADY_MONEY", .DisplayLabel = "已收金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N", .FindKind = "N"},
        {.FieldName = "RETURN_OWE_MONEY", .DisplayLabel = "未收金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N", .FindKind = "N"},
        {.FieldName = "INVOICE_TYPE", .DisplayLabel = "发票类别", .DisplayWidth = 8, .FindKind = "T"},
        {.FieldName = "INVOICE_ID", .DisplayLabel = "发票编号", .DisplayWidth = 12, .FindKind = "T"},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "经办人员", .DisplayWidth = 8, .FindKind = "T"},
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 8, .Extra = "未审核;已审核", .FindKind = "T"},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20, .FindKind = "T"},
        {.FieldName = "PROVIDER_ID", .DisplayLabel = "厂商编号", .DisplayWidth = 12, .FindKind = "T"},
        {.FieldName = "BILL_RECORD_ID", .DisplayLabel = "纪录编号", .DisplayWidth = 14},
    };
    grid = new TKVNDBGrid(body());
    grid->LayoutFormName = objectName();
    grid->setDataSet(&Query);
    // Selected cells keep the grid's own colors. Otherwise unverified rows get the kUnverified
    // background whatever their kind, and verified receivables a background of their own. The text
    // color follows the outstanding amount: kOrange when something is still owed, another color
    // when overpaid, and black when settled.
    grid->OnApplyCellAttr = [this](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        if (o.state & QStyle::State_Selected) return;
        const int row = o.index.row();
        const bool receivable = At(Query, row, "PLAN_TYPE").toString() == S(kReceivable);
        if (At(Query, row, "STATUS").toString() == S("未审核")) o.backgroundBrush = kUnverified;
        else if (receivable) o.backgroundBrush = QColor(0xCC, 0xCC, 0x00);
        // Reads the outstanding column of the row's own kind: RETURN_OWE_MONEY for receivables,
        // STOCK_OWE_MONEY otherwise.
        const double owe = At(Query, row, receivable ? "RETURN_OWE_MONEY" : "STOCK_OWE_MONEY").toDouble();
        o.palette.setColor(QPalette::Text, owe > 0 ? kOrange : owe < 0 ? QColor(0xCB, 0x98, 0xFF) : QColor(Qt::black));
    };
    auto* fields = new FieldPanel(DS, body(), 4);
    providerEdit = fields->buttonEdit(S("厂商名称"), F("PROVIDER_NAME"), [this] {
        run([this] {
            // The field buttons only open linked records, and they do nothing on an empty list.
            if (HasRow(Query)) ShowProvider(Query.fieldByName(F("PROVIDER_ID")).asString(), Query.fieldByName(F("PROVIDER_NAME")).asString(), this);
        });
    });
    billTypeEdit = fields->buttonEdit(S("帐款名称"), F("BILL_TYPE"), [this] {
        run([this] {
            if (HasRow(Query)) ShowAccountDocument(Query.fieldByName(F("BILL_RECORD_ID")).asString(), Query.fieldByName(F("PLAN_TYPE")).asString(), this);
        });
    });
    // Each money button opens the editor for its own side; followRow keeps the button for the
    // other side disabled.
    paidEdit = fields->buttonEdit(S("已付金额"), F("STOCK_ALREADY_MONEY"), [this] { run([this] { moneyButton(true); }); });
    receivedEdit = fields->buttonEdit(S("已收金额"), F("RETURN_ALREADY_MONEY"), [this] { run([this] { moneyButton(false); }); });
    for (TKVDBComboEdit* e : {providerEdit, billTypeEdit, paidEdit, receivedEdit}) {
        SetTag(e, 5);  // shown, never typed; the buttons work while browsing
        e->setDirectInput(false);
    }
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(grid, 1);
    layout->addWidget(fields);
    BrowseOnly(this, true);
    findDialog_ = new TFindFormDialog(this);
    findDialog_->Caption = S("应收应付帐款");
    // Each cursor move keeps the button states in step with the current row.
    Query.AfterScroll = [this](TDataSet&) { followRow(); };
    resize(1050, 600);
}

void TStockPlanMoneyForm::firstShow() {
    // The base first show runs before the query opens. The order is asked only once here, so every
    // later find reuses it, unlike the money-row window.
    TKVDForm::firstShow();
    findDialog_->setFields(Query.FieldsData);
    Query.open();
    ArrangeColumns(grid, Query.FieldsData);
    askOrder();
    runFind();
}

void TStockPlanMoneyForm::askOrder() {
    // The chosen option becomes the ORDER BY text kept in order_ for each find.
    order_ = AccountOrderClause(ChooseOption3(S("排序选择窗口"), S("按应收日期排序"), S("按厂商名称排序"), S("按帐款名称排序"), 1, this));
}

void TStockPlanMoneyForm::runFind() {
    const QString head = F("SELECT  *  FROM KV_STOCK_MASTER_TABLE WHERE  ");
    // Showing all rows from the dialog also uses the current order.
    findDialog_->AllRowsSql = F("SELECT  *  FROM KV_STOCK_MASTER_TABLE ") + order_;
    const auto sql = FindStatement(*findDialog_, head, order_);
    // When the dialog gives no statement, the query goes back to the record-id '0' filter; either
    // way order_ is appended.
    ReopenQuery(Query, sql ? *sql : head + F(" BILL_RECORD_ID ='0'") + order_);
    grid->refreshFooters();
    // After the reopen the current row may differ or be gone, so the buttons are set again.
    followRow();
}

void TStockPlanMoneyForm::findClick() { runFind(); }

void TStockPlanMoneyForm::followRow() {
    const bool has = HasRow(Query);
    const bool receivable = has && Query.fieldByName(F("PLAN_TYPE")).asString() == S(kReceivable);
    // With no row, both buttons stay enabled so that a click reaches the warning in moneyButton;
    // on a row, only the button matching its kind is enabled.
    paidEdit->setEnabled(!has || !receivable);
    receivedEdit->setEnabled(!has || receivable);
    button_check->setText(has && Query.fieldByName(F("STATUS")).asString() == S("已审核") ? S("重置F4") : S("审核F4"));
}

void TStockPlanMoneyForm::deleteClick() {
    if (!HasRow(Query)) return;
    // The refusal is asked for with the accounts window as the caller; a non-empty text is shown
    // before AbortAction.
    const QString refusal = AccountDeleteRefusal(Query.fieldByName(F("BILL_RECORD_ID")).asString(), Query.fieldByName(F("PLAN_TYPE")).asString(),
                                                 AccountWindow::AccountsWindow);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        AbortAction();
    }
    TKVDForm::deleteClick();
    grid->refreshFooters();
}

void TStockPlanMoneyForm::moneyButton(bool payable) {
    if (!HasRow(Query)) {
        ShowWarning(payable ? S("没有应付帐款纪录，不能有付款纪录") : S("没有应收帐款纪录，不能有收款纪录"));
        return;
    }
    // The comparison is true exactly when the kinds differ, so a pay button on a receivable row,
    // or a receive button on a payable row, returns without doing anything.
    if ((Query.fieldByName(F("PLAN_TYPE")).asString() == S(kReceivable)) == payable) return;
    const QString key = Query.fieldByName(F("BILL_RECORD_ID")).asString();
    // The list is refreshed only when the editor reports a change; the row is then found again by
    // its record id, so the cursor comes back to the edited account.
    if (EditAccountMoney(payable ? AccountKind::Payable : AccountKind::Receivable, key, Query.fieldByName(F("PROVIDER_ID")).asString(),
                         Query.fieldByName(F("PROVIDER_NAME")).asString(), Query.fieldByName(F("PROVIDER_REGION_ID")).asString(), this)) {
        Query.refresh();
        Query.locate({F("BILL_RECORD_ID")}, {key});
        grid->refreshFooters();
    }
}

void TStockPlanMoneyForm::checkClick() {
    if (!HasRow(Query)) return;
    const QString key = Query.fieldByName(F("BILL_RECORD_ID")).asString();
    // The last argument tells whether the row is already verified, so the refusal rules can tell a
    // reset from a new verification.
    const QString refusal = AccountVerifyRefusal(key, Query.fieldByName(F("PLAN_TYPE")).asString(),
                                                 Query.fieldByName(F("STATUS")).asString() == S("已审核"));
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // An empty result from ToggleVerified leaves the list as it is.
    if (ToggleVerified(F("KV_STOCK_MASTER_TABLE"), F("BILL_RECORD_ID"), key).isEmpty()) return;
    Query.refresh();
    Query.locate({F("BILL_RECORD_ID")}, {key});
    // followRow runs again because the status, and so the button caption, has flipped.
    followRow();
}

void TStockPlanMoneyForm::printClick() {
    if (!HasRow(Query)) {
        ShowWarning(S("没有数据，不能打印"));
        return;
    }
    TReportDefinition r;
    r.title = S("商品采购应收应付帐款");
    r.headerLines = {AppStoreName};
    r.columns = {{S("序号"), {}, 5, Qt::AlignRight},
                 {S("帐款日期"), F("BILL_DATE"), 10},
                 {S("帐款类别"), F("PLAN_TYPE"), 8},
                 {S("帐款名称"), F("BILL_TYPE"), 12},
                 {S("厂商名称"), F("PROVIDER_NAME"), 20, Qt::AlignLeft, false, -1, true},
                 {S("应付金额"), F("STOCK_SHOULD_MONEY"), 10, Qt::AlignRight, true, 2},
                 {S("已付金额"), F("STOCK_ALREADY_MONEY"), 10, Qt::AlignRight, true, 2},
                 {S("未付金额"), F("STOCK_OWE_MONEY"), 10, Qt::AlignRight, true, 2},
                 {S("应收金额"), F("RETURN_SHOULD_MONEY"), 10, Qt::AlignRight, true, 2},
                 {S("已收金额"), F("RETURN_ALREADY_MONEY"), 10, Qt::AlignRight, true, 2},
                 {S("未收金额"), F("RETURN_OWE_MONEY"), 10, Qt::AlignRight, true, 2}};
    r.paper = TReportPaper::A4Portrait();
    // A4 is set to landscape to fit the eleven columns.
    r.paper.landscape = true;
    r.totalCaption = S("金额合计：");
    // The summary adds only STOCK_SHOULD_MONEY across every row in the query, so receivable
    // amounts are not part of it; e.g. rows with 100 and 50 to pay give 150.
    double payable = 0;
    const TField& should = Query.fieldByName(F("STOCK_SHOULD_MONEY"));
    for (int row = 0; row < Query.recordCount(); ++row) payable += Query.valueAt(row, should.index()).toDouble();
    r.summaryLines = {S("采购金额合计：") + FormatMoney(2, false, payable)};
    r.footerText = S("打印日期:") + Today();
    TPreviewOptions o;
    PreviewReport(r, Query, o, this);
}

// ---- money rows ----

TStockPayMoneyForm::TStockPayMoneyForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(F("StockPayMoneyForm"));
    setWindowTitle(S("商品采购收付款单管理窗口"));
    RightGroupName = S("商品采购管理");
    RightProgramName = S("商品采购收付款单管理");
    Query.setTableName(F("KV_STOCK_MONEY_TABLE"));
    Query.useTableStatements();
    // Opens on record id '0' until runFind replaces the statement.
    Query.setSql(F("SELECT  *  FROM KV_STOCK_MONEY_TABLE WHERE   MONEY_RECORD_ID ='0'"));
    Query.FieldsData = {
        {.FieldName = "MONEY_DATE", .DisplayLabel = "帐款日期", .DisplayWidth = 11, .Footer = "合计:", .Kind = "D", .FindKind = "D"},
        {.FieldName = "MONEY_TYPE", .DisplayLabel = "类别", .DisplayWidth = 10, .Extra = "付款单据;收款单据", .FindKind = "T"},
        {.FieldName = "MONEY_NAME", .DisplayLabel = "帐款名称", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "PAY_MODE", .DisplayLabel = "付款方式", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "PAY_MONEY", .DisplayLabel = "付款金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N", .FindKind = "N"},
        {.FieldName = "RETURN_MONEY", .DisplayLabel = "收款金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N", .FindKind = "N"},
        {.FieldName = "MONEY_ID", .DisplayLabel = "单据编号", .DisplayWidth = 12, .FindKind = "T"},
        {.FieldName = "PROVIDER_NAME", .DisplayLabel = "厂商名称", .DisplayWidth = 20, .FindKind = "T"},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "经办人员", .DisplayWidth = 8, .FindKind = "T"},
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 8, .Extra = "未审核;已审核", .FindKind = "T"},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20, .FindKind = "T"},
        {.FieldName = "PROVIDER_ID", .DisplayLabel = "厂商编号", .DisplayWidth = 12, .FindKind = "T"},
        {.FieldName = "MONEY_RECORD_ID", .DisplayLabel = "纪录编号", .DisplayWidth = 14},
    };
    grid = new TKVNDBGrid(body());
    grid->LayoutFormName = objectName();
    grid->setDataSet(&Query);
    // Unverified rows get the kUnverified background; payment rows have kOrange text, all other
    // rows black.
    grid->OnApplyCellAttr = [this](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        if (o.state & QStyle::State_Selected) return;
        const int row = o.index.row();
        if (At(Query, row, "STATUS").toString() == S("未审核")) o.backgroundBrush = kUnverified;
        o.palette.setColor(QPalette::Text, At(Query, row, "MONEY_TYPE").toString() == S(kPaymentRow) ? kOrange : QColor(Qt::black));
    };
    auto* fields = new FieldPanel(DS, body(), 4);
    providerEdit = fields->buttonEdit(S("厂商名称"), F("PROVIDER_NAME"), [this] {
        run([this] {
            if (HasRow(Query)) ShowProvider(Query.fieldByName(F("PROVIDER_ID")).asString(), Query.fieldByName(F("PROVIDER_NAME")).asString(), this);
        });
    });
    moneyNameEdit = fields->buttonEdit(S("帐款名称"), F("MONEY_NAME"), [this] {
        run([this] {
            // The origin lookup receives the money row's own record id, the linked BILL_RECORD_ID
            // and the row type.
            if (HasRow(Query))
                ShowMoneyRowOrigin(Query.fieldByName(F("MONEY_RECORD_ID")).asString(), Query.fieldByName(F("BILL_RECORD_ID")).asString(),
                                   Query.fieldByName(F("MONEY_TYPE")).asString(), this);
        });
    });
    for (TKVDBComboEdit* e : {providerEdit, moneyNameEdit}) {
        SetTag(e, 5);
        e->setDirectInput(false);
    }
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(grid, 1);
    layout->addWidget(fields);
    // Delete is hidden here and deleteClick below is empty, so this window removes no money rows.
    BrowseOnly(this, false);
    findDialog_ = new TFindFormDialog(this);
    findDialog_->Caption = S("收付款单");
    Query.AfterScroll = [this](TDataSet&) { followRow(); };
    resize(1000, 600);
}

void TStockPayMoneyForm::firstShow() {
    TKVDForm::firstShow();
    findDialog_->setFields(Query.FieldsData);
    Query.open();
    ArrangeColumns(grid, Query.FieldsData);
    // No order is asked here, because runFind asks for it on every find.
    runFind();
}

void TStockPayMoneyForm::askOrder() {
    // The four choices become the ORDER BY text kept in order_.
    order_ = MoneyOrderClause(ChooseOption4(S("排序选择窗口"), S("按帐款日期排序"), S("按厂商名称排序"), S("按帐款名称排序"), S("按单据编号排序"),
                                            ChoiceButtons::OkOnly, this));
}

// The sort is asked after each find.
void TStockPayMoneyForm::runFind() {
    const QString head = F("SELECT  *  FROM KV_STOCK_MONEY_TABLE WHERE  ");
    findDialog_->AllRowsSql = F("SELECT  *  FROM KV_STOCK_MONEY_TABLE ");
    // The order is left out of the dialog's statement and appended afterwards, because it is
    // chosen only on the next line.
    const auto sql = FindStatement(*findDialog_, head, QString());
    askOrder();
    ReopenQuery(Query, (sql ? *sql : head + F(" MONEY_RECORD_ID ='0'")) + order_);
    grid->refreshFooters();
    followRow();
}

void TStockPayMoneyForm::findClick() { runFind(); }
// Empty body: a delete request leaves the row in place.
void TStockPayMoneyForm::deleteClick() {}

void TStockPayMoneyForm::followRow() {
    // Same caption rule as the accounts window, but with no money buttons to enable.
    button_check->setText(HasRow(Query) && Query.fieldByName(F("STATUS")).asString() == S("已审核") ? S("重置F4") : S("审核F4"));
}

void TStockPayMoneyForm::checkClick() {
    if (!HasRow(Query)) return;
    const QString key = Query.fieldByName(F("MONEY_RECORD_ID")).asString();
    // An empty result from ToggleVerified leaves the list as it is; otherwise the row is found
    // again by its record id.
    if (ToggleVerified(F("KV_STOCK_MONEY_TABLE"), F("MONEY_RECORD_ID"), key).isEmpty()) return;
    Query.refresh();
    Query.locate({F("MONEY_RECORD_ID")}, {key});
    followRow();
}

void TStockPayMoneyForm::printClick() {
    if (!HasRow(Query)) {
        ShowWarning(S("没有数据，不能打印"));
        return;
    }
    TReportDefinition r;
    r.title = S("商品采购收付款单");
    r.headerLines = {AppStoreName};
    r.columns = {{S("序号"), {}, 5, Qt::AlignRight},
                 {S("帐款日期"), F("MONEY_DATE"), 10},
                 {S("类别"), F("MONEY_TYPE"), 8},
                 {S("帐款名称"), F("MONEY_NAME"), 14},
                 {S("付款方式"), F("PAY_MODE"), 10},
                 {S("付款金额"), F("PAY_MONEY"), 11, Qt::AlignRight, true, 2},
                 {S("收款金额"), F("RETURN_MONEY"), 11, Qt::AlignRight, true, 2},
                 {S("厂商名称"), F("PROVIDER_NAME"), 24, Qt::AlignLeft, false, -1, true}};
    // Unlike the accounts report, this one has no total caption or summary line.
    r.footerText = S("打印日期:") + Today();
    TPreviewOptions o;
    PreviewReport(r, Query, o, this);
}

}  // namespace kv
