/*
 * Builds the daily settlement window over the tickets not yet settled: a master list of tickets
 * with a detail query of the current ticket's lines, plus the note dialog that settling asks for.
 * The constructor sets up both queries, the grids, the buttons and the replaceable Ask callbacks.
 * firstShow opens the detail query and then fills the master list through the finder. The credit
 * and cost-price buttons each write one value, reopen their query and move back to the same row.
 * settle() asks for everything it needs first, runs RunSettlement under a progress window, shows
 * an empty list again and reports the outcome.
 */
#include "settlement/SumPOSFormUnit.h"

#include "controls/DatePickers.h"
#include "controls/ErrorMsgFormUnit.h"
#include "controls/KVThreadUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "pos/CashCountFormUnit.h"
#include "pos/SellOweMoneyFormUnit.h"
#include "controls/GridFunctions.h"
#include "controls/KVNDBGridUnit.h"
#include "printing/SelectPrintTableFormUnit.h"
#include "settlement/SalesGrids.h"
#include "settlement/SalesQueryLogic.h"
#include "settlement/SellCostPriceFormUnit.h"
#include "settlement/SettlementLogic.h"
#include "settlement/SettlementWindows.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

TSumDayNoteForm::TSumDayNoteForm(QWidget* parent) : TKVDialog(parent) {
    setObjectName(QStringLiteral("SumDayNoteForm"));
    setWindowTitle(QStringLiteral("商品销售日结备注输入窗口"));
    NoteEdit = new QLineEdit(this);
    // A note longer than 160 characters cannot be typed.
    NoteEdit->setMaxLength(160);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Escape presses the same button as Enter, so every way out of the dialog ends in accept and
    // the note is taken as typed.
    bindKey(Qt::Key_Escape, ok);
    bindKey(Qt::Key_Return, ok);  // one field: Enter is done with it
    bindKey(Qt::Key_Enter, ok);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("备注"), NoteEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The width is fixed at 420, and the height is whatever the layout needs for the one row and
    // the button.
    resize(420, sizeHint().height());
    NoteEdit->setFocus();
}

namespace {

// A column description for a grid: kind "C" unless given, with an empty footer and an empty extra.
// The extra holds ';'-separated choices, for example the three values of STATUS.
TFieldsData Field(const char* name, const char* label, const char* kind = "C", const char* footer = "",
                  const char* extra = "") {
    TFieldsData f;
    f.FieldName = QString::fromUtf8(name);
    f.DisplayLabel = QString::fromUtf8(label);
    f.Kind = QString::fromUtf8(kind);
    f.Footer = QString::fromUtf8(footer);
    f.Extra = QString::fromUtf8(extra);
    return f;
}
// Money is a numeric field with the footer "@Sum"; Number is numeric with no footer.
TFieldsData Money(const char* name, const char* label) { return Field(name, label, "N", "@Sum"); }
TFieldsData Number(const char* name, const char* label) { return Field(name, label, "N"); }

// Each ticket carries both a SELL_ and a RETURN_ group of amounts; SELL_TYPE decides which group
// applies (see ChangeTicketCredit).
std::vector<TFieldsData> TicketFields() {
    return {Field("STATUS", "状态", "C", "合计:", "已结帐;未结帐;赊帐"),
            Field("SELL_ID", "单据编号", "C", "@Count"),
            Field("SELL_DATE", "单据日期", "D"),
            Field("SELL_TYPE", "单据类别", "C", "", "商品销售;客户退货"),
            Money("SELL_COST_MONEY", "成本金额"),
            Money("SELL_TOTAL_MONEY", "销售金额"),
            Number("SELL_KICKBACK_PERCENT", "消费扣率"),
            Money("SELL_KICKBACK_MONEY", "销售折扣金额"),
            Money("SELL_TOTAL_REAL_MONEY", "应付金额"),
            Money("SELL_TOTAL_OWE_MONEY", "赊帐金额"),
            Money("RETURN_COST_MONEY", "退货成本金额"),
            Money("RETURN_TOTAL_MONEY", "退货金额"),
            Number("RETURN_KICKBACK_PERCENT", "退货扣率"),
            Money("RETURN_KICKBACK_MONEY", "退货折扣金额"),
            Money("RETURN_TOTAL_REAL_MONEY", "应退金额"),
            Money("RETURN_TOTAL_OWE_MONEY", "退货赊欠金额"),
            Field("CLIENT_ID", "会员卡号"),
            Field("CLIENT_NAME", "会员名称"),
            Number("SELL_INTEGRAL", "会员积分"),
            Field("NOTE", "备注"),
            Field("VERIFY_NAME", "收款人"),
            Field("VERIFY_DATE", "收款日期", "D"),
            Field("CREATE_NAME", "建档人员"),
            Field("CREATE_DATE", "建档日期", "D"),
            Field("EDIT_NAME", "修改人员"),
            Field("EDIT_DATE", "修改日期", "D"),
            Field("SELL_RECORD_ID", "纪录编号"),
            Field("BILL_DATE_TIME", "单据时间"),
            Field("SELL_TIME", "销售时间"),
            Number("BILL_TOTAL_MONEY", "单据金额"),
            Number("BILL_KICKBACK_PERCENT", "扣率"),
            Number("BILL_KICKBACK_MONEY", "折扣金额"),
            Number("BILL_TOTAL_REAL_MONEY", "需付金额"),
            Number("BILL_TOTAL_OWE_MONEY", "赊帐金额")};
}

// A line keeps separate cost prices for a sale (SELL_COST_PRICE) and a return (RETURN_COST_PRICE);
// changeCostPrice picks one by the ticket's type.
std::vector<TFieldsData> LineFields() {
    return {Field("ENDPRODUCT_ID", "商品编码"),          Field("ENDPRODUCT_NAME", "商品名称"),
            Field("ENDPRODUCT_UNIT", "单位"),            Number("ENDPRODUCT_NUMBER", "商品数量"),
            Number("ENDPRODUCT_PRICE", "单价"),          Number("ENDPRODUCT_MONEY", "金额"),
            Number("ENDPRODUCT_KICKBACK_PERCENT", "扣率"), Number("ENDPRODUCT_KICKBACK_MONEY", "折扣金额"),
            Number("ENDPRODUCT_REAL_MONEY", "应付金额"), Number("ENDPRODUCT_COST_PRICE", "成本价"),
            Field("ENDPRODUCT_TYPE_ID", "商品类别编号"), Number("SELL_NUMBER", "销售数量"),
            Number("SELL_PRICE", "商品售价"),            Number("SELL_REAL_MONEY", "实收金额"),
            Number("SELL_COST_PRICE", "成本价"),         Number("RETURN_NUMBER", "退货数量"),
            Number("RETURN_PRICE", "退货单价"),          Number("RETURN_REAL_MONEY", "实退金额"),
            Number("RETURN_COST_PRICE", "成本价")};
}

}  // namespace

TSumPOSForm::TSumPOSForm(QWidget* owner) : TKVBillForm(owner) {
    setObjectName(QStringLiteral("SumPOSForm"));
    setWindowTitle(QStringLiteral("商品销售日结管理窗口"));
    RightGroupName = QStringLiteral("商品销售管理");
    RightProgramName = QStringLiteral("商品销售日结管理");
    DocumentName = QStringLiteral("未日结商品销售单");
    ListSqlHead = QStringLiteral("SELECT * FROM KV_POS_SELL_MASTER_TABLE WHERE ");
    ListSqlOrder = QStringLiteral(" ORDER BY SELL_ID");
    // The finder's "all rows" query has no WHERE clause, so it lists every ticket in the table in
    // SELL_ID order.
    FindFormDialog->AllRowsSql = QStringLiteral("SELECT * FROM KV_POS_SELL_MASTER_TABLE  ") + ListSqlOrder;
    QyMaster.setTableName(QStringLiteral("KV_POS_SELL_MASTER_TABLE"));
    QyMaster.FieldsData = TicketFields();
    SetFindKinds(QyMaster.FieldsData, {{"STATUS", "B"}, {"SELL_ID", "T"}, {"SELL_DATE", "D"}, {"SELL_TYPE", "B"},
                                       {"CLIENT_ID", "T"}, {"CLIENT_NAME", "T"}, {"NOTE", "T"}});
    QyDetail.setTableName(QStringLiteral("KV_POS_SELL_DETAIL_TABLE"));
    // :SELL_RECORD_ID ties the detail to the master's current ticket, so the lines shown change
    // when the list's row changes.
    QyDetail.setSql(QStringLiteral(
        "SELECT  *  FROM  KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = :SELL_RECORD_ID  ORDER BY ENDPRODUCT_ID"));
    QyDetail.FieldsData = LineFields();
    AddTicketBillFields(QyMaster);
    AddLineBillFields(QyDetail, QyMaster);
    DBGrid1->LayoutFormName = QStringLiteral("SumPosForm1");
    DBGrid1->LayoutTable = QStringLiteral("SYS_SUM_POS_TABLE");
    DBGrid2->LayoutFormName = QStringLiteral("SumPosForm2");
    DBGrid2->LayoutTable = QStringLiteral("SYS_POS_QUERY_TABLE");
    KeepColumnsInFieldsOrder(DBGrid1);
    KeepColumnsInFieldsOrder(DBGrid2);
    ColourTicketRows(DBGrid1, QyMaster);
    // These names are the ones printClick hands to the master-detail template as
    // "M,SumPOSForm.QyMaster" and "D,SumPOSForm.QyDetail"; renaming one side breaks the other.
    bindings_.emplace_back(std::make_unique<ScopedDataBinding>(QStringLiteral("SumPOSForm.QyMaster"), &QyMaster));
    bindings_.emplace_back(std::make_unique<ScopedDataBinding>(QStringLiteral("SumPOSForm.QyDetail"), &QyDetail));
    PageControl1->setTabText(0, QStringLiteral("未日结销售单浏览[Ctrl+A]"));
    PageControl1->setTabText(1, QStringLiteral("销售单商品名细[B]"));
    // Tickets are never created or edited here, so the editing buttons are hidden and only moving
    // through the list stays available.
    for (QToolButton* hidden : {button_new, button_add, button_edit, button_delete, button_save, button_cancel})
        hidden->hide();
    for (QToolButton* shown : {button_First, button_Prior, button_next, button_Last}) shown->show();
    // The check button becomes "日结"; checkClick routes it to settle().
    button_check->setText(QStringLiteral("日结"));

    auto* credit = new QPushButton(QStringLiteral("赊帐金额..."), SheetMaster);
    credit->setObjectName(QStringLiteral("CreditButton"));
    credit->setAutoDefault(false);
    // The action goes through run(...), as the other buttons' actions do.
    connect(credit, &QPushButton::clicked, this, [this] { run([this] { changeCredit(); }); });
    masterLayout()->addWidget(credit, 0, Qt::AlignLeft);

    // The ticket page: its credit and the current line's cost price.
    auto* lineCredit = new QPushButton(QStringLiteral("赊帐金额..."), SheetDetail);
    lineCredit->setObjectName(QStringLiteral("LineCreditButton"));
    lineCredit->setAutoDefault(false);
    connect(lineCredit, &QPushButton::clicked, this, [this] { run([this] { changeCredit(); }); });
    auto* cost = new QPushButton(QStringLiteral("成本价..."), SheetDetail);
    cost->setObjectName(QStringLiteral("CostPriceButton"));
    cost->setAutoDefault(false);
    connect(cost, &QPushButton::clicked, this, [this] { run([this] { changeCostPrice(); }); });
    auto* row = new QHBoxLayout;
    row->addWidget(lineCredit);
    row->addWidget(cost);
    row->addStretch(1);
    detailLayout()->addLayout(row);

    // Today's date is both the starting value and the second argument of the picker. An empty pick
    // (cancel) stays empty so settle stops; otherwise any '/' becomes '-'.
    AskDate = [this] {
        const QString picked = PickDate(QDate::currentDate().toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate));
        return picked.isEmpty() ? QString() : QString(picked).replace(QLatin1Char('/'), QLatin1Char('-'));
    };
    // Anything but Accepted gives nullopt, so closing the dialog changes no price.
    AskCostPrice = [this](const QString& price) -> std::optional<QString> {
        TSellCostPriceForm dialog(price, this);
        if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.price();
    };
    // RunModal's result is not checked: the note is read whichever way the dialog closed.
    AskNote = [this] {
        TSumDayNoteForm note(this);
        RunModal(note);
        return note.NoteEdit->text();
    };
    // The count is taken in the current user's name against the expected cash amount passed in.
    AskCount = [this](double expected) {
        return AskCashCount(QString::fromUtf8(kCountAtSettlement), AppUserName, expected, this);
    };
}

void TSumPOSForm::firstShow() {
    TKVBillForm::firstShow();
    FindFormDialog->Caption = QStringLiteral("未日结商品销售单");
    // The detail query is opened before the master list is filled, so it can follow the first
    // ticket at once.
    QyDetail.open();  // follows the list
    // When the finder yields no condition, the list is opened with SELL_ID = '0', the same
    // condition settle uses after a run.
    if (const auto sql = FindDocuments(ListSqlHead, ListSqlOrder))
        ReopenQuery(QyMaster, *sql);
    else
        openList(QStringLiteral(" SELL_ID = '0'"));
}

bool TSumPOSForm::formKeyDown(QKeyEvent* key) {
    if (key->modifiers() & Qt::ControlModifier) {
        // The comma operator switches the page and then returns true, so the key goes no further;
        // both shortcuts need Ctrl.
        if (key->key() == Qt::Key_A) return PageControl1->setCurrentWidget(SheetMaster), true;
        if (key->key() == Qt::Key_B) return PageControl1->setCurrentWidget(SheetDetail), true;
    }
    return TKVBillForm::formKeyDown(key);
}

// The credit amount of the current ticket of a list (working or kept tickets): the
// dialog, the write and the list shown again on the same ticket.
void ChangeTicketCredit(TKVQuery& tickets, const QString& table, bool moneyRight, QWidget* parent) {
    // A closed or empty list is a no-op with no message.
    if (!tickets.active() || tickets.isEmpty()) return;
    if (!moneyRight) {
        ShowWarning(QStringLiteral("您没有金额权限，不能修改赊帐金额"));
        return;
    }
    // A customer return ("客户退货") reads RETURN_TOTAL_REAL_MONEY and RETURN_TOTAL_OWE_MONEY; any
    // other type reads the SELL_ pair.
    const bool ret = tickets.fieldByName(QStringLiteral("SELL_TYPE")).asString() == QStringLiteral("客户退货");
    const QString g = ret ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
    // The id is taken before the dialog runs because reopening the query moves the cursor; it is
    // used to come back to this ticket.
    const QString id = tickets.fieldByName(QStringLiteral("SELL_RECORD_ID")).asString();
    TSellOweMoneyForm dialog(tickets.fieldByName(g + QStringLiteral("TOTAL_REAL_MONEY")).asString(),
                             tickets.fieldByName(g + QStringLiteral("TOTAL_OWE_MONEY")).asString(),
                             tickets.fieldByName(QStringLiteral("CLIENT_NAME")).asString(),
                             tickets.fieldByName(QStringLiteral("NOTE")).asString(), parent);
    if (RunModal(dialog) != QDialog::Accepted) return;
    // When the write fails, the list is left unopened and still on the same row.
    if (!SetTicketCredit(table, id, dialog.credit(), dialog.client(), dialog.note())) {
        ShowWarning(QStringLiteral("数据保存过程发生错误"));
        return;
    }
    // The list is reopened with its own SQL, so it keeps the rows it showed, and locate returns to
    // the edited ticket.
    ReopenQuery(tickets, tickets.sql());
    tickets.locate({QStringLiteral("SELL_RECORD_ID")}, {id});
}

void TSumPOSForm::changeCredit() {
    ChangeTicketCredit(QyMaster, QStringLiteral("KV_POS_SELL_MASTER_TABLE"), FormRights.currency(), this);
}

void TSumPOSForm::changeCostPrice() {
    // Both the line and its ticket must be present, because the ticket's type chooses the column
    // and its SELL_RECORD_ID goes into the write.
    if (!QyDetail.active() || QyDetail.isEmpty() || !QyMaster.active() || QyMaster.isEmpty()) return;
    if (!FormRights.currency()) {
        ShowWarning(QStringLiteral("您没有金额权限，不能修改商品成本价格"));
        return;
    }
    const bool ret = IsReturnTicket(QyMaster);
    const QString column = ret ? QStringLiteral("RETURN_COST_PRICE") : QStringLiteral("SELL_COST_PRICE");
    // The line's DETAIL_RECORD_ID is kept so that locate can find the line again after the reopen.
    const QString line = QyDetail.fieldByName(QStringLiteral("DETAIL_RECORD_ID")).asString();
    // Without an AskCostPrice callback, nothing is asked and nothing is written.
    const auto price = AskCostPrice ? AskCostPrice(QyDetail.fieldByName(column).asString()) : std::nullopt;
    if (!price) return;
    if (!SetLineCostPrice(QyMaster.fieldByName(QStringLiteral("SELL_RECORD_ID")).asString(), line, ret, *price)) {
        ShowWarning(QStringLiteral("数据保存过程发生错误"));
        return;
    }
    ReopenQuery(QyDetail, QyDetail.sql());
    QyDetail.locate({QStringLiteral("DETAIL_RECORD_ID")}, {line});
}

void TSumPOSForm::printClick() {
    if (!QyMaster.active()) return;
    TSelectPrintTableForm f(this);
    // The template directory and table both come from ShopTemplateStore.
    std::tie(f.TemplateDir, f.TemplateTable) = std::pair(ShopTemplateStore().dir, ShopTemplateStore().table);
    f.DataQuery = &QyMaster;
    // On the list page, a single-table template covers the tickets. The Excel export gets one
    // column per print field, and the footer holds the grid's footer value only for fields whose
    // name contains MONEY: SELL_TOTAL_MONEY gets its sum, while SELL_ID gets an empty pair that
    // keeps the columns aligned.
    if (onListPage()) {
        f.setWindowTitle(QStringLiteral("设置商品销售单据列表(单表报表模版)"));
        f.PrintIndex = QStringLiteral("1SumPOSForm");
        f.TemplateKind = 1;
        f.SingleFields = PrintFieldsOf(QyMaster.FieldsData, QStringLiteral("M"));
        f.ExcelEnabled = true;
        f.Excel.ReportName = QStringLiteral("商品销售单据列表");
        for (const TPrintFields& p : f.SingleFields) {
            f.Excel.Fields.push_back({p.FieldName, p.Caption});
            const bool money = p.FieldName.contains(QStringLiteral("MONEY"));
            f.Excel.Footer.push_back({money ? GridFooterValue(DBGrid1, p.FieldName) : QString(), money ? p.Caption : QString()});
        }
    } else {
        // On the ticket page, the master fields (marked "M") come first, then the line fields
        // ("D"). Excel export is off here.
        f.setWindowTitle(QStringLiteral("设置商品销售单据(单表报表模版)"));
        f.PrintIndex = QStringLiteral("2SumPOSForm");
        f.TemplateKind = 2;
        f.MasterDetailFields = PrintFieldsOf(QyMaster.FieldsData, QStringLiteral("M"));
        for (const TPrintFields& p : PrintFieldsOf(QyDetail.FieldsData, QStringLiteral("D"))) f.MasterDetailFields.push_back(p);
        f.MasterBinding = QStringLiteral("M,SumPOSForm.QyMaster");
        f.DetailBinding = QStringLiteral("D,SumPOSForm.QyDetail");
        f.ExcelEnabled = false;
    }
    // The bound lists stay where they are while the templates are worked on.
    DBGrid1->setEnabled(false);
    DBGrid2->setEnabled(false);
    // A set PrintWindow replaces the modal run, so a test can inspect the form instead.
    if (PrintWindow) PrintWindow(f);
    else RunModal(f);
    DBGrid1->setEnabled(true);
    DBGrid2->setEnabled(true);
}

void TSumPOSForm::settle() {
    // While the sales screen reports itself open, settling stops with a warning before any
    // question is asked.
    if (SalesScreenOpen && SalesScreenOpen()) {
        ShowWarning(QStringLiteral("商品销售窗口正在使用,请先关闭商品销售窗口再进行日结"));
        return;
    }
    // Without an AskDate callback, the date is today's in ISO form; an empty date from a cancelled
    // picker ends the call.
    const QString date = AskDate ? AskDate() : QDate::currentDate().toString(Qt::ISODate);
    if (date.isEmpty()) return;
    // The question includes the date and the number of tickets waiting; answering no ends the call
    // before the note or the count is asked.
    if (!AskYesNo(SettlementQuestion(date, CountTicketsToSettle()))) return;
    // The note is asked before the work: no transaction waits on the user.
    const QString note = AskNote ? AskNote() : QString();
    // The cash is counted before the work too; the difference is stored with the settlement.
    const std::optional<double> counted = AskCount ? AskCount(ExpectedCashToSettle()) : std::nullopt;
    // The detail query stays closed during the run and is opened again only after the master list
    // has been reopened.
    QyDetail.close();
    TKVThread progress;
    progress.Caption = QStringLiteral("正在进行商品销售单据日结统计.....");
    progress.ProgressBar1 = true;
    progress.ProgressBar2 = true;
    SettlementRequest request{date, AppUserName, note};
    request.countedCash = counted;
    request.countUserId = AppUserId;
    const SettlementResult r = RunSettlement(request, progress);
    // After every outcome, the list is reopened with SELL_ID = '0', the same condition firstShow
    // uses when the finder gives none.
    ReopenQuery(QyMaster, ListSqlHead + QStringLiteral(" SELL_ID = '0'") + ListSqlOrder);
    QyDetail.open();
    switch (r.outcome) {
    // For NothingToSettle, the reason and any left-over notes go into one warning, one per line.
    case SettlementOutcome::NothingToSettle: ShowWarning((QStringList(r.error) + r.leftNotes).join(QLatin1Char('\n'))); return;
    case SettlementOutcome::HeldDeleteFailed: ShowError(r.error); return;
    case SettlementOutcome::Failed:
        // The step's own error, when there is one, is shown before the overall one.
        if (!r.stepError.isEmpty()) ShowError(r.stepError);
        ShowError(r.error);
        return;
    case SettlementOutcome::Settled: break;
    }
    // On success, the done text (which uses the settlement's record id), the left-over notes and
    // the tender lines form a single warning.
    ShowWarning((QStringList(SettlementDoneText(r.sumRecordId)) + r.leftNotes + SettlementTenderLines(r)).join(QLatin1Char('\n')));
    if (!r.messages.isEmpty()) {
        TErrorMsgForm list(this);
        // Separator entries are dropped, so the error list shows only the messages themselves.
        for (const QString& m : r.messages)
            if (m != SettlementSeparator()) list.addEntry(m);
        RunModal(list);
    }
}

// The window is created here with the callback that tells whether the sales screen is open;
// settle() asks it before starting.
TKVBaseForm* NewSumPOSForm(QWidget* owner, std::function<bool()> salesScreenOpen) {
    auto* form = new TSumPOSForm(owner);
    form->SalesScreenOpen = std::move(salesScreenOpen);
    return form;
}

}  // namespace kv
