#include "settlement/SumPOSFormUnit.h"

#include "controls/DatePickers.h"
#include "controls/ErrorMsgFormUnit.h"
#include "controls/KVThreadUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "pos/SellOweMoneyFormUnit.h"
#include "settlement/SettlementLogic.h"
#include "settlement/SettlementWindows.h"

#include <QDate>
#include <QFormLayout>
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
    NoteEdit->setMaxLength(160);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("备注"), NoteEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(420, sizeHint().height());
}

namespace {

std::vector<TFieldsData> TicketFields() {
    const auto money = [](const char* name, const char* label) {
        TFieldsData f;
        f.FieldName = QString::fromUtf8(name);
        f.DisplayLabel = QString::fromUtf8(label);
        f.Kind = QStringLiteral("N");
        f.Footer = QStringLiteral("@Sum");
        return f;
    };
    const auto text = [](const char* name, const char* label, const char* extra = "", const char* footer = "") {
        TFieldsData f;
        f.FieldName = QString::fromUtf8(name);
        f.DisplayLabel = QString::fromUtf8(label);
        f.Extra = QString::fromUtf8(extra);
        f.Footer = QString::fromUtf8(footer);
        return f;
    };
    TFieldsData date = text("SELL_DATE", "单据日期");
    date.Kind = QStringLiteral("D");
    return {text("STATUS", "状态", "已结帐;未结帐;赊帐", "合计:"),
            text("SELL_ID", "单据编号", "", "@Count"),
            date,
            text("SELL_TYPE", "单据类别", "商品销售;客户退货"),
            money("SELL_COST_MONEY", "成本金额"),
            money("SELL_TOTAL_MONEY", "销售金额"),
            money("SELL_KICKBACK_PERCENT", "消费扣率"),
            money("SELL_KICKBACK_MONEY", "销售折扣金额"),
            money("SELL_TOTAL_REAL_MONEY", "应付金额"),
            money("SELL_TOTAL_OWE_MONEY", "赊帐金额"),
            money("RETURN_COST_MONEY", "退货成本金额"),
            money("RETURN_TOTAL_MONEY", "退货金额"),
            money("RETURN_KICKBACK_PERCENT", "退货扣率"),
            money("RETURN_KICKBACK_MONEY", "退货折扣金额"),
            money("RETURN_TOTAL_REAL_MONEY", "应退金额"),
            money("RETURN_TOTAL_OWE_MONEY", "退货赊欠金额"),
            text("CLIENT_ID", "会员卡号"),
            text("CLIENT_NAME", "会员名称"),
            text("SELL_INTEGRAL", "会员积分"),
            text("NOTE", "备注"),
            text("VERIFY_NAME", "收款人"),
            text("CREATE_NAME", "建档人员"),
            text("SELL_RECORD_ID", "纪录编号"),
            text("SELL_TIME", "销售时间")};
}

std::vector<TFieldsData> LineFields() {
    const auto f = [](const char* name, const char* label, bool number = false) {
        TFieldsData d;
        d.FieldName = QString::fromUtf8(name);
        d.DisplayLabel = QString::fromUtf8(label);
        if (number) d.Kind = QStringLiteral("N");
        return d;
    };
    return {f("ENDPRODUCT_ID", "商品编码"),         f("ENDPRODUCT_NAME", "商品名称"),
            f("ENDPRODUCT_UNIT", "单位"),           f("SELL_NUMBER", "销售数量", true),
            f("SELL_PRICE", "商品售价", true),      f("SELL_MONEY", "销售金额", true),
            f("SELL_KICKBACK_MONEY", "折扣金额", true), f("SELL_REAL_MONEY", "实收金额", true),
            f("SELL_COST_PRICE", "成本价", true),   f("RETURN_NUMBER", "退货数量", true),
            f("RETURN_PRICE", "退货单价", true),    f("RETURN_REAL_MONEY", "实退金额", true),
            f("RETURN_COST_PRICE", "成本价", true), f("ENDPRODUCT_TYPE_ID", "商品类别编号")};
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
    FindFormDialog->AllRowsSql = QStringLiteral("SELECT * FROM KV_POS_SELL_MASTER_TABLE  ") + ListSqlOrder;
    QyMaster.setTableName(QStringLiteral("KV_POS_SELL_MASTER_TABLE"));
    QyMaster.FieldsData = TicketFields();
    QyDetail.setTableName(QStringLiteral("KV_POS_SELL_DETAIL_TABLE"));
    QyDetail.setSql(QStringLiteral(
        "SELECT  *  FROM  KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = :SELL_RECORD_ID  ORDER BY ENDPRODUCT_ID"));
    QyDetail.FieldsData = LineFields();
    PageControl1->setTabText(0, QStringLiteral("未日结销售单浏览[Ctrl+A]"));
    PageControl1->setTabText(1, QStringLiteral("销售单商品名细[B]"));
    for (QToolButton* hidden : {button_new, button_add, button_edit, button_delete, button_save, button_cancel})
        hidden->hide();
    for (QToolButton* shown : {button_First, button_Prior, button_next, button_Last}) shown->show();
    button_check->setText(QStringLiteral("日结"));

    auto* credit = new QPushButton(QStringLiteral("赊帐金额..."), SheetMaster);
    credit->setObjectName(QStringLiteral("CreditButton"));
    credit->setAutoDefault(false);
    connect(credit, &QPushButton::clicked, this, [this] { run([this] { changeCredit(); }); });
    masterLayout()->addWidget(credit, 0, Qt::AlignLeft);

    AskDate = [this] {
        const QString picked = PickDate(QDate::currentDate().toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate));
        return picked.isEmpty() ? QString() : QString(picked).replace(QLatin1Char('/'), QLatin1Char('-'));
    };
    AskNote = [this] {
        TSumDayNoteForm note(this);
        RunModal(note);
        return note.NoteEdit->text();
    };
}

void TSumPOSForm::firstShow() {
    TKVBillForm::firstShow();
    FindFormDialog->Caption = QStringLiteral("未日结商品销售单");
    QyDetail.open();  // follows the list
    if (const auto sql = FindDocuments(ListSqlHead, ListSqlOrder))
        ReopenQuery(QyMaster, *sql);
    else
        openList(QStringLiteral(" SELL_ID = '0'"));
}

bool TSumPOSForm::formKeyDown(QKeyEvent* key) {
    if (key->modifiers() & Qt::ControlModifier) {
        if (key->key() == Qt::Key_A) return PageControl1->setCurrentWidget(SheetMaster), true;
        if (key->key() == Qt::Key_B) return PageControl1->setCurrentWidget(SheetDetail), true;
    }
    return TKVBillForm::formKeyDown(key);
}

// The credit amount of the current ticket of a list (working or kept tickets): the
// dialog, the write and the list shown again on the same ticket.
void ChangeTicketCredit(TKVQuery& tickets, const QString& table, bool moneyRight, QWidget* parent) {
    if (!tickets.active() || tickets.isEmpty()) return;
    if (!moneyRight) {
        ShowWarning(QStringLiteral("您没有金额权限，不能修改赊帐金额"));
        return;
    }
    const bool ret = tickets.fieldByName(QStringLiteral("SELL_TYPE")).asString() == QStringLiteral("客户退货");
    const QString g = ret ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
    const QString id = tickets.fieldByName(QStringLiteral("SELL_RECORD_ID")).asString();
    TSellOweMoneyForm dialog(tickets.fieldByName(g + QStringLiteral("TOTAL_REAL_MONEY")).asString(),
                             tickets.fieldByName(g + QStringLiteral("TOTAL_OWE_MONEY")).asString(),
                             tickets.fieldByName(QStringLiteral("CLIENT_NAME")).asString(),
                             tickets.fieldByName(QStringLiteral("NOTE")).asString(), parent);
    if (RunModal(dialog) != QDialog::Accepted) return;
    if (!SetTicketCredit(table, id, dialog.credit(), dialog.client(), dialog.note())) {
        ShowWarning(QStringLiteral("数据保存过程发生错误"));
        return;
    }
    ReopenQuery(tickets, tickets.sql());
    tickets.locate({QStringLiteral("SELL_RECORD_ID")}, {id});
}

void TSumPOSForm::changeCredit() {
    ChangeTicketCredit(QyMaster, QStringLiteral("KV_POS_SELL_MASTER_TABLE"), FormRights.currency(), this);
}

void TSumPOSForm::settle() {
    if (SalesScreenOpen && SalesScreenOpen()) {
        ShowWarning(QStringLiteral("商品销售窗口正在使用,请先关闭商品销售窗口再进行日结"));
        return;
    }
    const QString date = AskDate ? AskDate() : QDate::currentDate().toString(Qt::ISODate);
    if (date.isEmpty()) return;
    if (!AskYesNo(SettlementQuestion(date))) return;
    // The note is asked before the work: no transaction waits on the user.
    const QString note = AskNote ? AskNote() : QString();
    QyDetail.close();
    TKVThread progress;
    progress.Caption = QStringLiteral("正在进行商品销售单据日结统计.....");
    progress.ProgressBar1 = true;
    progress.ProgressBar2 = true;
    const SettlementResult r = RunSettlement({date, AppUserName, note}, progress);
    ReopenQuery(QyMaster, ListSqlHead + QStringLiteral(" SELL_ID = '0'") + ListSqlOrder);
    QyDetail.open();
    switch (r.outcome) {
    case SettlementOutcome::NothingToSettle: ShowWarning(r.error); return;
    case SettlementOutcome::HeldDeleteFailed: ShowError(r.error); return;
    case SettlementOutcome::Failed:
        if (!r.stepError.isEmpty()) ShowError(r.stepError);
        ShowError(r.error);
        return;
    case SettlementOutcome::Settled: break;
    }
    ShowWarning(SettlementDoneText(r.sumRecordId));
    if (!r.messages.isEmpty()) {
        TErrorMsgForm list(this);
        for (const QString& m : r.messages)
            if (m != SettlementSeparator()) list.addEntry(m);
        RunModal(list);
    }
}

TKVBaseForm* NewSumPOSForm(QWidget* owner, std::function<bool()> salesScreenOpen) {
    auto* form = new TSumPOSForm(owner);
    form->SalesScreenOpen = std::move(salesScreenOpen);
    return form;
}

}  // namespace kv
