/*
 * Builds and drives the provider window's accounts and money-row pages. buildMoneyPages sets up
 * QyAccount over KV_STOCK_MASTER_TABLE and QyMoney over KV_STOCK_MONEY_TABLE, both with the
 * window's Query as master so they follow the selected provider, and lays out each page as header,
 * field panel and grid. While a row is edited, applyPlanType and applyMoneyType clear the amounts
 * of the kind that was not chosen and lock their edits, and accountTyped recomputes the owed
 * amounts. The BeforePost handlers copy the provider's region and refuse a zero amount. The button
 * edits pick values while editing and open documents or pop-ups while browsing, and applying_
 * keeps the field writes from re-entering.
 */
#include "purchasing/ProviderFormUnit.h"
// The provider window's two money pages: the provider's accounts ("应收应付帐款[G]")
// and money rows ("收款付款记录[H]").

#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVPanel.h"
#include "controls/LookupPickers.h"
#include "controls/SelectEmployeeFormUnit.h"
#include "controls/Tag.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "forms/FieldPanel.h"
#include "purchasing/PayablesLogic.h"
#include "purchasing/PayablesPopupsUnit.h"
#include "purchasing/StockBillLogic.h"

#include <QVBoxLayout>

namespace kv {

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
QString F(const char* s) { return QString::fromLatin1(s); }
// True only for an open dataset with at least one row. It guards the browsing buttons that read
// the current row.
bool HasRow(const TDataSet& q) { return q.active() && !q.isEmpty(); }
}  // namespace

// PageControl1, DSAccount and DSMoney must exist before this is called, because the pages and
// field panels are created on them. The accounts tab is added before the money tab.
void TProviderForm::buildMoneyPages() {
    // Accounts.
    QyAccount.setTableName(F("KV_STOCK_MASTER_TABLE"));
    QyAccount.useTableStatements();
    QyAccount.setSql(ProviderAccountsSql());
    QyAccount.setMaster(&Query);
    QyAccount.ActiveStatus = true;
    QyAccount.addStatusEditValue(S("未审核"));
    QyAccount.FieldsData = {
        {.FieldName = "BILL_DATE", .DisplayLabel = "帐款日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "PLAN_TYPE", .DisplayLabel = "帐款类别", .DisplayWidth = 10},
        {.FieldName = "BILL_TYPE", .DisplayLabel = "帐款名称", .DisplayWidth = 14, .Required = true},
        {.FieldName = "BILL_ID", .DisplayLabel = "单据编号", .DisplayWidth = 12},
        {.FieldName = "STOCK_SHOULD_MONEY", .DisplayLabel = "应付金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "STOCK_ALREADY_MONEY", .DisplayLabel = "已付金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "STOCK_OWE_MONEY", .DisplayLabel = "未付金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "RETURN_SHOULD_MONEY", .DisplayLabel = "应收金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "RETURN_ALREADY_MONEY", .DisplayLabel = "已收金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "RETURN_OWE_MONEY", .DisplayLabel = "未收金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "INVOICE_TYPE", .DisplayLabel = "发票类别", .DisplayWidth = 8},
        {.FieldName = "INVOICE_ID", .DisplayLabel = "发票编号", .DisplayWidth = 12},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "经办人员", .DisplayWidth = 8},
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 8},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20},
        {.FieldName = "BILL_RECORD_ID", .DisplayLabel = "纪录编号", .DisplayWidth = 14},
    };
    QyAccount.CheckData = {{.Fields = {{.FieldName = "BILL_RECORD_ID", .ColumnName = "BILL_RECORD_ID"}}, .Message = "纪录编号重复",
                            .KeyField = "BILL_RECORD_ID", .SqlHead = "SELECT BILL_RECORD_ID FROM KV_STOCK_MASTER_TABLE WHERE ",
                            .IsDuplicateCheck = true}};
    // Runs accountBeforePost on every post of an account row.
    QyAccount.BeforePost = [this](TDataSet&) { accountBeforePost(); };
    accountPage = new QWidget(PageControl1);
    auto* account = new FieldPanel(DSAccount, accountPage, 3);
    // The chosen plan type decides which trio of amount columns is kept; see applyPlanType.
    planTypeBox = account->combo(S("帐款类别"), F("PLAN_TYPE"), {S(kReceivable), S(kPayable)});
    accountNameEdit = account->buttonEdit(S("帐款名称"), F("BILL_TYPE"), [this] { run([this] { accountNameButton(); }); });
    account->edit(S("帐款日期"), F("BILL_DATE"), TEditTypes::etDate);
    stockShouldEdit = account->edit(S("应付金额"), F("STOCK_SHOULD_MONEY"), TEditTypes::etFloat);
    stockPaidEdit = account->buttonEdit(S("已付金额"), F("STOCK_ALREADY_MONEY"), [this] { run([this] { accountPaidButton(true); }); });
    SetTag(account->edit(S("未付金额"), F("STOCK_OWE_MONEY"), TEditTypes::etFloat), 3);
    returnShouldEdit = account->edit(S("应收金额"), F("RETURN_SHOULD_MONEY"), TEditTypes::etFloat);
    returnPaidEdit = account->buttonEdit(S("已收金额"), F("RETURN_ALREADY_MONEY"), [this] { run([this] { accountPaidButton(false); }); });
    SetTag(account->edit(S("未收金额"), F("RETURN_OWE_MONEY"), TEditTypes::etFloat), 3);
    // The paid buttons open the pop-ups while browsing only; the name buttons pick
    // while editing and show the document while browsing.
    SetTag(stockPaidEdit, 5);
    SetTag(returnPaidEdit, 5);
    SetTag(accountNameEdit, 5);
    accountNameEdit->setDirectInput(false);
    // Works only while editing. The field is written only when PickInvoiceType returns a non-empty
    // marker, so a cancelled pick leaves the old text.
    account->buttonEdit(S("发票类别"), F("INVOICE_TYPE"), [this] {
        if (!QyAccount.editing()) return;
        QString text = QyAccount.fieldByName(F("INVOICE_TYPE")).asString(), marker;
        PickInvoiceType(text, marker);
        if (!marker.isEmpty()) QyAccount.fieldByName(F("INVOICE_TYPE")).setValue(text);
    });
    account->edit(S("发票编号"), F("INVOICE_ID"));
    account->edit(S("单据编号"), F("BILL_ID"));
    // Only the employee name is stored in the row; the id returned by PickEmployee is not used.
    account->buttonEdit(S("经办人员"), F("EMPLOYEE_NAME"), [this] {
        if (!QyAccount.editing()) return;
        QString id, name;
        if (PickEmployee(id, name, this)) QyAccount.fieldByName(F("EMPLOYEE_NAME")).setValue(name);
    });
    account->edit(S("备注"), F("NOTE"));
    accountGrid = new TKVNDBGrid(accountPage);
    accountGrid->setDataSet(&QyAccount);
    auto* accountLayout = new QVBoxLayout(accountPage);
    accountLayout->addWidget(makeHeader(accountPage));
    accountLayout->addWidget(account);
    // Stretch 1 gives the grid all spare height, while the header and the field panel keep their
    // own size.
    accountLayout->addWidget(accountGrid, 1);
    PageControl1->addTab(accountPage, S("应收应付帐款[G]"));

    // Money rows.
    QyMoney.setTableName(F("KV_STOCK_MONEY_TABLE"));
    QyMoney.useTableStatements();
    QyMoney.setSql(ProviderMoneySql());
    QyMoney.setMaster(&Query);
    QyMoney.ActiveStatus = true;
    QyMoney.addStatusEditValue(S("未审核"));
    QyMoney.FieldsData = {
        {.FieldName = "MONEY_DATE", .DisplayLabel = "单据日期", .DisplayWidth = 11, .Kind = "D", .Required = true},
        {.FieldName = "MONEY_TYPE", .DisplayLabel = "单据类别", .DisplayWidth = 10},
        {.FieldName = "MONEY_NAME", .DisplayLabel = "帐款名称", .DisplayWidth = 14},
        {.FieldName = "PAY_MODE", .DisplayLabel = "付款方式", .DisplayWidth = 10},
        {.FieldName = "PAY_MONEY", .DisplayLabel = "付款金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "RETURN_MONEY", .DisplayLabel = "收款金额", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "MONEY_ID", .DisplayLabel = "单据编号", .DisplayWidth = 12},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "经办人员", .DisplayWidth = 8},
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 8},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20},
        {.FieldName = "MONEY_RECORD_ID", .DisplayLabel = "纪录编号", .DisplayWidth = 14},
    };
    QyMoney.CheckData = {{.Fields = {{.FieldName = "MONEY_RECORD_ID", .ColumnName = "MONEY_RECORD_ID"}}, .Message = "纪录编号重复",
                          .KeyField = "MONEY_RECORD_ID", .SqlHead = "SELECT MONEY_RECORD_ID FROM KV_STOCK_MONEY_TABLE WHERE ",
                          .IsDuplicateCheck = true}};
    QyMoney.BeforePost = [this](TDataSet&) { moneyBeforePost(); };
    moneyPage = new QWidget(PageControl1);
    auto* moneyFields = new FieldPanel(DSMoney, moneyPage, 3);
    // A receipt keeps only RETURN_MONEY and a payment keeps only PAY_MONEY; see applyMoneyType and
    // moneyBeforePost.
    moneyTypeBox = moneyFields->combo(S("单据类别"), F("MONEY_TYPE"), {S(kReceiptRow), S(kPaymentRow)});
    moneyNameEdit = moneyFields->buttonEdit(S("帐款名称"), F("MONEY_NAME"), [this] { run([this] { moneyNameButton(); }); });
    moneyFields->edit(S("单据日期"), F("MONEY_DATE"), TEditTypes::etDate);
    moneyFields->buttonEdit(S("付款方式"), F("PAY_MODE"), [this] {
        if (!QyMoney.editing()) return;
        QString text = QyMoney.fieldByName(F("PAY_MODE")).asString(), marker;
        PickPayMode(text, marker);
        if (!marker.isEmpty()) QyMoney.fieldByName(F("PAY_MODE")).setValue(text);
    });
    SetTag(moneyNameEdit, 5);
    moneyNameEdit->setDirectInput(false);
    payMoneyEdit = moneyFields->edit(S("付款金额"), F("PAY_MONEY"), TEditTypes::etFloat);
    returnMoneyEdit = moneyFields->edit(S("收款金额"), F("RETURN_MONEY"), TEditTypes::etFloat);
    moneyFields->edit(S("单据编号"), F("MONEY_ID"));
    moneyFields->buttonEdit(S("经办人员"), F("EMPLOYEE_NAME"), [this] {
        if (!QyMoney.editing()) return;
        QString id, name;
        if (PickEmployee(id, name, this)) QyMoney.fieldByName(F("EMPLOYEE_NAME")).setValue(name);
    });
    moneyFields->edit(S("备注"), F("NOTE"));
    moneyGrid = new TKVNDBGrid(moneyPage);
    moneyGrid->setDataSet(&QyMoney);
    auto* moneyLayout = new QVBoxLayout(moneyPage);
    moneyLayout->addWidget(makeHeader(moneyPage));
    moneyLayout->addWidget(moneyFields);
    moneyLayout->addWidget(moneyGrid, 1);
    PageControl1->addTab(moneyPage, S("收款付款记录[H]"));

}

// ---- accounts and money rows ----

void TProviderForm::applyPlanType() {
    // Choosing kReceivable clears the payable columns (due, paid and owed), makes the 应付金额 edit
    // read-only and leaves 应收金额 editable. Choosing kPayable does the reverse. Only non-null fields
    // are cleared, which avoids needless change notifications, and applying_ makes the handlers
    // fired by clear() return at once.
    if (!QyAccount.editing() || applying_) return;
    applying_ = true;
    const bool receivable = QyAccount.fieldByName(F("PLAN_TYPE")).asString() == S(kReceivable);
    // The other kind's amounts stay empty.
    const AccountColumns& other = AccountColumnsOf(receivable ? AccountKind::Payable : AccountKind::Receivable);
    for (const QString& f : {other.should, other.paid, other.owe})
        if (!QyAccount.fieldByName(f).isNull()) QyAccount.fieldByName(f).clear();
    applying_ = false;
    // The read-only flags are set after applying_ is reset, and they follow the plan type even
    // when nothing needed clearing.
    stockShouldEdit->setReadOnly(receivable);
    returnShouldEdit->setReadOnly(!receivable);
}

// applyPlanType is called before applying_ is set, because it returns at once when applying_ is
// already true. Then, for each kind, owed is computed from due and paid with the purchase rounding
// and parsed back into a number; for example, due 100 and paid 30 give owed 70.
void TProviderForm::accountTyped() {
    if (!QyAccount.editing() || applying_) return;
    applyPlanType();
    applying_ = true;
    const Rounding r = PurchaseRounding();
    for (AccountKind kind : {AccountKind::Payable, AccountKind::Receivable}) {
        const AccountColumns& c = AccountColumnsOf(kind);
        const TField& should = QyAccount.fieldByName(c.should);
        const TField& paid = QyAccount.fieldByName(c.paid);
        // A kind with neither due nor paid is skipped, and its owed value is left as it is.
        if (should.isNull() && paid.isNull()) continue;
        const double owe = ParseMoney(OweText(should.asFloat(), paid.asFloat(), r));
        TField& oweField = QyAccount.fieldByName(c.owe);
        // The owed field is written only when it is empty or differs by more than 1e-6, so a
        // recomputed equal value does not fire another change.
        if (oweField.isNull() || qAbs(oweField.asFloat() - owe) > 0.000001) oweField.setValue(owe);
    }
    applying_ = false;
}

// The steps run in order. First the provider's region is copied into the row and owed is cleared
// for any kind with neither due nor paid. Next, a zero due for the chosen kind warns, focuses that
// edit and calls AbortAction. Finally paid defaults to 0 and owed is recomputed; for example, due
// 50 with empty paid becomes paid 0 and owed 50.
void TProviderForm::accountBeforePost() {
    QyAccount.fieldByName(F("PROVIDER_REGION_ID")).setValue(Query.fieldByName(F("PROVIDER_REGION_ID")).asString());
    for (AccountKind kind : {AccountKind::Payable, AccountKind::Receivable}) {
        const AccountColumns& c = AccountColumnsOf(kind);
        if (QyAccount.fieldByName(c.should).isNull() && QyAccount.fieldByName(c.paid).isNull()) QyAccount.fieldByName(c.owe).clear();
    }
    const bool receivable = QyAccount.fieldByName(F("PLAN_TYPE")).asString() == S(kReceivable);
    const AccountColumns& c = AccountColumnsOf(receivable ? AccountKind::Receivable : AccountKind::Payable);
    if (QyAccount.fieldByName(c.should).asFloat() == 0) {
        ShowWarning(receivable ? S("必须输入应收金额") : S("必须输入应付金额"));
        (receivable ? returnShouldEdit : stockShouldEdit)->setFocus();
        AbortAction();
    }
    // Only the amounts of the account's own kind are kept; owed follows due − paid.
    if (QyAccount.fieldByName(c.paid).isNull()) QyAccount.fieldByName(c.paid).setValue(0);
    QyAccount.fieldByName(c.owe).setValue(ParseMoney(OweText(QyAccount.fieldByName(c.should).asFloat(), QyAccount.fieldByName(c.paid).asFloat(), PurchaseRounding())));
}

// For a receipt, PAY_MONEY is cleared and its edit locked. For a payment, the same happens to
// RETURN_MONEY.
void TProviderForm::applyMoneyType() {
    if (!QyMoney.editing() || applying_) return;
    applying_ = true;
    const bool receipt = QyMoney.fieldByName(F("MONEY_TYPE")).asString() == S(kReceiptRow);
    TField& unused = QyMoney.fieldByName(receipt ? F("PAY_MONEY") : F("RETURN_MONEY"));
    if (!unused.isNull()) unused.clear();
    applying_ = false;
    payMoneyEdit->setReadOnly(receipt);
    returnMoneyEdit->setReadOnly(!receipt);
}

// The opposite amount is always cleared, so a row posted without any type change still keeps only
// one amount. Then a zero amount of the chosen kind warns, focuses that edit and calls
// AbortAction.
void TProviderForm::moneyBeforePost() {
    QyMoney.fieldByName(F("PROVIDER_REGION_ID")).setValue(Query.fieldByName(F("PROVIDER_REGION_ID")).asString());
    const bool receipt = QyMoney.fieldByName(F("MONEY_TYPE")).asString() == S(kReceiptRow);
    QyMoney.fieldByName(receipt ? F("PAY_MONEY") : F("RETURN_MONEY")).clear();
    if (QyMoney.fieldByName(receipt ? F("RETURN_MONEY") : F("PAY_MONEY")).asFloat() == 0) {
        ShowWarning(receipt ? S("必须输入收款金额") : S("必须输入付款金额"));
        (receipt ? returnMoneyEdit : payMoneyEdit)->setFocus();
        AbortAction();
    }
}

// Works only while browsing. A button whose kind differs from the account's plan type does
// nothing. EditAccountMoney receives the account's BILL_RECORD_ID and the provider's code, name
// and region.
void TProviderForm::accountPaidButton(bool payable) {
    if (QyAccount.editing()) return;
    if (!HasRow(QyAccount)) {
        ShowWarning(payable ? S("没有应付帐款纪录，不能有付款纪录") : S("没有应收帐款纪录，不能有收款纪录"));
        return;
    }
    const bool receivable = QyAccount.fieldByName(F("PLAN_TYPE")).asString() == S(kReceivable);
    if (receivable == payable) return;  // only the button of the account's own kind
    const QString key = QyAccount.fieldByName(F("BILL_RECORD_ID")).asString();
    EditAccountMoney(payable ? AccountKind::Payable : AccountKind::Receivable, key, Query.fieldByName(F("PROVIDER_ID")).asString(),
                     Query.fieldByName(F("PROVIDER_NAME")).asString(), Query.fieldByName(F("PROVIDER_REGION_ID")).asString(), this);
    // The pop-up can change both tables. So the accounts are refreshed, the cursor is moved back
    // to the same BILL_RECORD_ID, and then the money rows are refreshed.
    QyAccount.refresh();
    QyAccount.locate({F("BILL_RECORD_ID")}, {key});
    QyMoney.refresh();
}

// While editing, it picks a bill type into BILL_TYPE, written only when the marker is non-empty.
// While browsing, it opens the account's document by record id and plan type.
void TProviderForm::accountNameButton() {
    if (QyAccount.editing()) {
        QString text = QyAccount.fieldByName(F("BILL_TYPE")).asString(), marker;
        PickBillType(text, marker);
        if (!marker.isEmpty()) QyAccount.fieldByName(F("BILL_TYPE")).setValue(text);
        return;
    }
    if (!HasRow(QyAccount)) return;
    ShowAccountDocument(QyAccount.fieldByName(F("BILL_RECORD_ID")).asString(), QyAccount.fieldByName(F("PLAN_TYPE")).asString(), this);
}

// While editing, it picks into MONEY_NAME, just as the account button does. While browsing, it
// passes the money row's own record id, its BILL_RECORD_ID and its type to ShowMoneyRowOrigin.
void TProviderForm::moneyNameButton() {
    if (QyMoney.editing()) {
        QString text = QyMoney.fieldByName(F("MONEY_NAME")).asString(), marker;
        PickBillType(text, marker);
        if (!marker.isEmpty()) QyMoney.fieldByName(F("MONEY_NAME")).setValue(text);
        return;
    }
    if (!HasRow(QyMoney)) return;
    ShowMoneyRowOrigin(QyMoney.fieldByName(F("MONEY_RECORD_ID")).asString(), QyMoney.fieldByName(F("BILL_RECORD_ID")).asString(),
                       QyMoney.fieldByName(F("MONEY_TYPE")).asString(), this);
}

}  // namespace kv
