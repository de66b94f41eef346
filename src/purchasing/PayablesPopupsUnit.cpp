/*
 * Runs the pop-ups that show and change one account's money rows. TStockPlanMoneyEditForm lists
 * the account's rows of its kind, reads the header amounts from the account row, and after each
 * save and delete calls WriteBackPaid so the account's paid and owed amounts follow the rows;
 * paidChanged tells the opener whether anything was written. Its OK button is turned into the
 * verify and reset toggle. TStockPlanShowForm shows one account read-only, and the free functions
 * use a key's first letter and the row or plan type to choose which display to open or which
 * warning to show.
 */
#include "purchasing/PayablesPopupsUnit.h"

#include "purchasing/MoneyRowFields.h"

#include "controls/CommandGuard.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/LookupPickers.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/FieldPanel.h"
#include "purchasing/SelectStockBillFormUnit.h"
#include "purchasing/StockBillLogic.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {
namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
QString S(const char* s) { return QString::fromUtf8(s); }
// Read-only value box for the header: a sunken panel at least 110 pixels wide.
QLabel* ValueLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(110);
    return l;
}
}  // namespace

TStockPlanMoneyEditForm::TStockPlanMoneyEditForm(AccountKind kind, const QString& key, const QString& providerId,
                                                 const QString& providerName, const QString& regionId, QWidget* parent)
    : TKVAppPopForm(parent), kind_(kind), key_(key), providerId_(providerId), providerName_(providerName), regionId_(regionId),
      rounding_(PurchaseRounding()) {
    // Everything kind-dependent below (titles, labels, amount column, money type and insert
    // prefix) comes from pay and c.
    const bool pay = kind == AccountKind::Payable;
    const AccountColumns& c = AccountColumnsOf(kind);
    setObjectName(pay ? QStringLiteral("SelectStockPlanPayMneyEditForm") : QStringLiteral("SelectStockPlanReturnMneyEditForm"));
    setWindowTitle(pay ? S("商品采购应付帐款的付款记录录入编辑窗口") : S("商品采购应收帐款的收款记录录入编辑窗口"));
    RightGroupName = S("商品采购管理");
    RightProgramName = S("商品采购应收应付帐款管理");
    // Read once here; new rows take it as their account name.
    billType_ = QueryString(kDb, QStringLiteral("SELECT BILL_TYPE FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ") + Quoted(key));

    Query.setTableName(QStringLiteral("KV_STOCK_MONEY_TABLE"));
    Query.useTableStatements();
    // The list uses the same filter as MoneyRowsSum, so the grid's amount footer sums the same
    // rows that WriteBackPaid adds up.
    Query.setSql(AccountMoneyListSql(key, kind));
    Query.ActiveStatus = true;
    const QString amountLabel = pay ? S("付款金额") : S("收款金额");
    Query.FieldsData = {
        {.FieldName = "MONEY_DATE", .DisplayLabel = pay ? "付款日期" : "收款日期", .DisplayWidth = 11, .Kind = "D", .Required = true},
        {.FieldName = "MONEY_NAME", .DisplayLabel = "帐款名称", .DisplayWidth = 14},
        {.FieldName = "PAY_MODE", .DisplayLabel = "付款方式", .DisplayWidth = 10},
        {.FieldName = c.moneyAmount, .DisplayLabel = amountLabel, .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "MONEY_ID", .DisplayLabel = pay ? "付款单号" : "收款单号", .DisplayWidth = 12},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "经办人员", .DisplayWidth = 8},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20},
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 8},
        {.FieldName = "MONEY_RECORD_ID", .DisplayLabel = "纪录编号", .DisplayWidth = 14},
    };
    // Rejects a new row whose record id is already in the money table.
    Query.CheckData = {{.Fields = {{.FieldName = "MONEY_RECORD_ID", .ColumnName = "MONEY_RECORD_ID"}}, .Message = "纪录编号重复",
                        .KeyField = "MONEY_RECORD_ID", .SqlHead = "SELECT MONEY_RECORD_ID FROM KV_STOCK_MONEY_TABLE WHERE ",
                        .IsDuplicateCheck = true}};
    // New rows are tied to this account by its key and to the kind by money type and prefix, the
    // values the list and MoneyRowsSum filter on; each starts unverified and carries its creator
    // and date.
    Query.InsertData = {
        {.FieldName = "MONEY_RECORD_ID", .Label = "纪录编号", .Kind = "T", .Prefix = c.moneyPrefix},
        {.FieldName = "BILL_RECORD_ID", .Value = key, .Kind = "A"},
        {.FieldName = "MONEY_TYPE", .Label = "单据类别", .Value = c.moneyType, .Kind = "A"},
        {.FieldName = "STATUS", .Label = "状态", .Value = "未审核", .Kind = "A"},
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"}};
    Query.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                      {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
    Query.OnNewRecord = [this](TDataSet& row) {
        // An empty application date falls back to today's date in ISO form.
        row.fieldByName(QStringLiteral("MONEY_DATE")).setValue(AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday);
        row.fieldByName(QStringLiteral("MONEY_NAME")).setValue(billType_);
    };
    // The provider is written again on every save, and the unused amount is 0.
    Query.BeforePost = [this](TDataSet& row) {
        row.fieldByName(QStringLiteral("PROVIDER_ID")).setValue(providerId_);
        row.fieldByName(QStringLiteral("PROVIDER_NAME")).setValue(providerName_);
        row.fieldByName(QStringLiteral("PROVIDER_REGION_ID")).setValue(regionId_);
        row.fieldByName(AccountColumnsOf(kind_).otherAmount).setValue(0);
    };
    // Each cursor move relabels the verify button for the current row.
    Query.AfterScroll = [this](TDataSet&) { followRow(); };

    // Header.
    auto* head = new QWidget(this);
    auto* hl = new QGridLayout(head);
    LabelProviderId = ValueLabel(head);
    LabelProviderName = ValueLabel(head);
    LabelShould = ValueLabel(head);
    LabelPaid = ValueLabel(head);
    LabelOwe = ValueLabel(head);
    hl->addWidget(new QLabel(S("厂商编号:"), head), 0, 0);
    hl->addWidget(LabelProviderId, 0, 1);
    hl->addWidget(new QLabel(S("厂商名称:"), head), 0, 2);
    hl->addWidget(LabelProviderName, 0, 3, 1, 3);
    hl->addWidget(new QLabel(pay ? S("应付金额:") : S("应收金额:"), head), 1, 0);
    hl->addWidget(LabelShould, 1, 1);
    hl->addWidget(new QLabel(pay ? S("已付金额:") : S("已收金额:"), head), 1, 2);
    hl->addWidget(LabelPaid, 1, 3);
    hl->addWidget(new QLabel(pay ? S("未付金额:") : S("未收金额:"), head), 1, 4);
    hl->addWidget(LabelOwe, 1, 5);
    LabelProviderId->setText(providerId);
    LabelProviderName->setText(providerName);
    bodyLayout()->insertWidget(0, head);

    // Three columns of data-bound edits; AddMoneyRowPickers adds its editors between the date and
    // the amount.
    auto* fields = new FieldPanel(DS, this, 3);
    fields->edit(pay ? S("付款日期") : S("收款日期"), QStringLiteral("MONEY_DATE"), TEditTypes::etDate);
    AddMoneyRowPickers(*fields, Query);
    EditAmount = fields->edit(amountLabel, c.moneyAmount, TEditTypes::etFloat);
    fields->edit(pay ? S("付款单号") : S("收款单号"), QStringLiteral("MONEY_ID"));
    fields->edit(S("经办人员"), QStringLiteral("EMPLOYEE_NAME"));
    fields->edit(S("备注"), QStringLiteral("NOTE"));
    bodyLayout()->addWidget(fields);

    // Unverified rows are painted green with black text; a selected row keeps its selection
    // colours.
    DBGrid->OnApplyCellAttr = [this](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        if (o.state & QStyle::State_Selected) return;
        const TField* f = Query.findField(QStringLiteral("STATUS"));
        if (f && Query.valueAt(o.index.row(), f->index()).toString() == S("未审核")) {
            o.backgroundBrush = QColor(0x00, 0xB0, 0x00);
            o.palette.setColor(QPalette::Text, Qt::black);
        }
    };

    // "确定" gives way to verification on the same key.
    button_verify = button_ok;
    // All clicked handlers already on OK are dropped first, so it no longer runs its inherited
    // action; the toggle runs through RunGuarded instead.
    disconnect(button_ok, &QPushButton::clicked, nullptr, nullptr);
    connect(button_ok, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { toggleVerified(); }); });
    button_ok->setText(S("审核[F3]"));
    button_find->hide();
    button_print->hide();
    // The query is opened before followRow, whose label depends on the current row; showAmounts
    // reads the account row separately.
    Query.open();
    showAmounts();
    followRow();
    resize(820, 480);
}

void TStockPlanMoneyEditForm::followRow() {
    // An inactive or empty list counts as unverified, so the button offers verification.
    const bool verified = Query.active() && !Query.isEmpty() && Query.fieldByName(QStringLiteral("STATUS")).asString() == S("已审核");
    button_verify->setText(verified ? S("重置[F3]") : S("审核[F3]"));
}

void TStockPlanMoneyEditForm::showAmounts() {
    const AccountColumns& c = AccountColumnsOf(kind_);
    // The amounts come from the account row, not from the grid, so they show what was last stored;
    // a null column is shown blank rather than as 0.
    const QVariantList row = QueryValue(kDb, QStringLiteral("SELECT %1,%2,%3 FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ")
                                                 .arg(c.should, c.paid, c.owe) +
                                             Quoted(key_))
                                 .toList();
    QLabel* labels[] = {LabelShould, LabelPaid, LabelOwe};
    for (int i = 0; i < 3; ++i)
        labels[i]->setText(row.value(i).isNull() ? QString() : FormatMoney(rounding_.decimals, false, row.value(i).toDouble()));
}

void TStockPlanMoneyEditForm::writeBack() {
    // paidChanged_ is only ever set, never cleared, so a single write during the window's life is
    // reported by EditAccountMoney. The amounts are re-read even after an error.
    const PaidState s = WriteBackPaid(key_, kind_, rounding_);
    if (!s.ok) ShowError(S("应收应付帐款的金额保存过程发生错误"));
    if (s.changed) paidChanged_ = true;
    showAmounts();
}

void TStockPlanMoneyEditForm::saveClick() {
    // Nothing to post outside editing, so no write-back either.
    if (!Query.editing()) return;
    TKVAppPopForm::saveClick();
    // Still editing after the base save means the post did not complete, so the account is left
    // untouched.
    if (!Query.editing()) writeBack();
}

void TStockPlanMoneyEditForm::deleteClick() {
    // The write-back runs whether or not a row was removed; when nothing changed, the sum matches
    // a non-null stored paid and WriteBackPaid returns without writing.
    TKVAppPopForm::deleteClick();
    writeBack();
}

void TStockPlanMoneyEditForm::toggleVerified() {
    // Only on an existing row that is not being edited.
    if (!Query.active() || Query.isEmpty() || Query.editing()) return;
    if (!FormRights.verify()) {
        ShowWarning(S("您没有在程序\"商品采购应收应付帐款管理\"中的权限"));
        return;
    }
    const QString id = Query.fieldByName(QStringLiteral("MONEY_RECORD_ID")).asString();
    // Empty means the row is gone or the update failed; the list is then left as it is.
    if (ToggleVerified(QStringLiteral("KV_STOCK_MONEY_TABLE"), QStringLiteral("MONEY_RECORD_ID"), id).isEmpty()) return;
    // The refresh rereads the new status, and locating by id brings the cursor back to the same
    // row before the button is relabelled.
    Query.refresh();
    Query.locate({QStringLiteral("MONEY_RECORD_ID")}, {id});
    followRow();
}

TStockPlanShowForm::TStockPlanShowForm(AccountKind kind, const QString& key, QWidget* parent) : TKVAppPopShowForm(parent) {
    const bool pay = kind == AccountKind::Payable;
    const AccountColumns& c = AccountColumnsOf(kind);
    setObjectName(pay ? QStringLiteral("SelectStockPlanPayShowForm") : QStringLiteral("SelectStockPlanReturnShowForm"));
    setWindowTitle(pay ? S("商品采购应付帐款资料显示窗口") : S("商品采购应收帐款资料显示窗口"));
    // One account row by key; every field is read-only and the grid is hidden, so only the field
    // panel shows.
    Query.setSql(QStringLiteral("SELECT * FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ") + Quoted(key));
    auto* fields = new FieldPanel(DS, this, 2);
    const std::pair<QString, QString> shown[] = {
        {S("帐款日期"), QStringLiteral("BILL_DATE")},        {S("帐款名称"), QStringLiteral("BILL_TYPE")},
        {pay ? S("应付金额") : S("应收金额"), c.should},     {pay ? S("已付金额") : S("已收金额"), c.paid},
        {pay ? S("未付金额") : S("未收金额"), c.owe},        {S("发票类别"), QStringLiteral("INVOICE_TYPE")},
        {S("发票编号"), QStringLiteral("INVOICE_ID")},       {S("单据编号"), QStringLiteral("BILL_ID")},
        {S("经办人员"), QStringLiteral("EMPLOYEE_NAME")},    {S("备注"), QStringLiteral("NOTE")}};
    for (const auto& [label, field] : shown) fields->edit(label, field)->setReadOnly(true);
    DBGrid->hide();
    bodyLayout()->addWidget(fields);
    Query.open();
    resize(560, 260);
}

bool EditAccountMoney(AccountKind kind, const QString& key, const QString& providerId, const QString& providerName,
                      const QString& regionId, QWidget* parent) {
    TStockPlanMoneyEditForm form(kind, key, providerId, providerName, regionId, parent);
    // Modal, so the flag is read only after the user closes the pop-up; the caller can use it to
    // decide whether to reload its accounts.
    RunModal(form);
    return form.paidChanged();
}

void ShowMoneyRowOrigin(const QString& moneyId, const QString& key, const QString& moneyType, QWidget* parent) {
    const bool receipt = moneyType == S(kReceiptRow);
    // Same origin rule as MoneyRowChangeRefusal. From a document, a receipt opens the stock-return
    // display and a payment the stock-in display, both keyed by the account key.
    switch (MoneyOriginOf(moneyId, key)) {
    case MoneyOrigin::Direct:
        ShowWarning(DirectMoneyRowText(moneyType));
        return;
    case MoneyOrigin::StockDocument:
        if (receipt) {
            TSelectStockReturnForm form(key, parent);
            RunModal(form);
        } else {
            TSelectStockIntoForm form(key, parent);
            RunModal(form);
        }
        return;
    case MoneyOrigin::ManualAccount: {
        // The receipt type selects the receivable display, any other type the payable one.
        TStockPlanShowForm form(receipt ? AccountKind::Receivable : AccountKind::Payable, key, parent);
        RunModal(form);
        return;
    }
    }
}

void ShowAccountDocument(const QString& key, const QString& planType, QWidget* parent) {
    const bool receivable = AccountKindOfPlan(planType) == AccountKind::Receivable;
    // Prefix and plan kind must both agree: B with a payable, C with a receivable. A B key under a
    // receivable plan, or any X key, ends in the warning.
    if (key.startsWith(QLatin1Char('B')) && !receivable) {
        TSelectStockIntoForm form(key, parent);
        RunModal(form);
    } else if (key.startsWith(QLatin1Char('C')) && receivable) {
        TSelectStockReturnForm form(key, parent);
        RunModal(form);
    } else {
        ShowWarning(receivable ? S("该应收帐款不是商品采购退货单") : S("该应收帐款不是商品采购入库单"));
    }
}

}  // namespace kv
