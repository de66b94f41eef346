/*
 * A modal window that lists held tickets above the lines of the current ticket and hands back the
 * record id of the one chosen. Query holds the tickets of this till, or of all tills, leaving out
 * `except`. It has two calculated fields: the date and time joined, and the amount due looked up
 * in due_, which openTickets refreshes. QyDetail holds the current ticket's lines and is reopened
 * through AfterScroll when the ticket changes. Its ENDPRODUCT_ fields copy the SELL_ or RETURN_
 * columns by the current ticket's type. PickHeldTicket runs the window and gives an empty id on
 * cancel.
 */
#include "pos/SelectStopSellEndproductFormUnit.h"

#include "controls/GridColumns.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "data/MessageService.h"
#include "data/SqlText.h"
#include "pos/PosTicketLogic.h"
#include "pos/TillMoney.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace kv {
namespace {

// Each pair holds a shown calculated field and the stored column suffix, which gets the prefix
// SELL_ or RETURN_.
const char* const kLineGroup[][2] = {{"ENDPRODUCT_NUMBER", "NUMBER"},
                                     {"ENDPRODUCT_PRICE", "PRICE"},
                                     {"ENDPRODUCT_MONEY", "MONEY"},
                                     {"ENDPRODUCT_KICKBACK_MONEY", "KICKBACK_MONEY"},
                                     {"ENDPRODUCT_REAL_MONEY", "REAL_MONEY"}};

}  // namespace

TSelectStopSellEndproductForm::TSelectStopSellEndproductForm(const Rounding& money, QWidget* parent, const QString& except)
    : TKVDialog(parent), except_(except) {
    setObjectName(QStringLiteral("SelectStopSellEndproductForm"));
    setWindowTitle(QStringLiteral("挂单的客户消费单据选择窗口"));

    // Set for this till only here; openTickets sets the statement again with the checkbox state
    // just before opening.
    Query.setSql(HeldTicketsSql(false, except_));
    Query.addCalculatedField(QStringLiteral("SELL_DATE_TIME"), ColumnType::Text);
    // What each basket comes to, so two of them are told apart at a glance.
    Query.addCalculatedField(QStringLiteral("TICKET_DUE"), ColumnType::Float);
    Query.OnCalcFields = [this](TDataSet& q) {
        q.fieldByName(QStringLiteral("SELL_DATE_TIME"))
            .setValue(q.fieldByName(QStringLiteral("SELL_DATE")).asString() + QLatin1Char(' ') +
                      q.fieldByName(QStringLiteral("SELL_TIME")).asString());
        q.fieldByName(QStringLiteral("TICKET_DUE")).setValue(due_.value(q.fieldByName(QStringLiteral("SELL_RECORD_ID")).asString()));
    };
    const QString format = TillMoneyFormat(money.decimals);
    Query.FieldsData = {{.FieldName = "SELL_ID", .DisplayLabel = "单据编号", .DisplayWidth = 14},
                        {.FieldName = "SELL_DATE_TIME", .DisplayLabel = "日期时间", .DisplayWidth = 16},
                        {.FieldName = "TICKET_DUE", .DisplayLabel = "应付金额", .DisplayWidth = 12, .Kind = "N", .GridFormat = format},
                        {.FieldName = "SELL_TYPE", .DisplayLabel = "单据类别", .DisplayWidth = 10},
                        {.FieldName = "CLIENT_ID", .DisplayLabel = "会员卡号", .DisplayWidth = 16},
                        {.FieldName = "TILL_ID", .DisplayLabel = "收银机", .DisplayWidth = 6}};

    // The lines show the column group of their ticket's kind.
    for (const auto& [shown, stored] : kLineGroup)
        if (!QyDetail.findField(QString::fromLatin1(shown))) QyDetail.addCalculatedField(QString::fromLatin1(shown), ColumnType::Float);
    QyDetail.OnCalcFields = [this](TDataSet& q) {
        // The kind comes from Query's current row, so the lines must belong to that row; an
        // inactive or empty Query counts as a sale.
        const bool ret = Query.active() && !Query.isEmpty() &&
                         Query.fieldByName(QStringLiteral("SELL_TYPE")).asString() == QString::fromUtf8(kPosReturn);
        const QString group = ret ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
        for (const auto& [shown, stored] : kLineGroup)
            q.fieldByName(QString::fromLatin1(shown)).setValue(q.fieldByName(group + QString::fromLatin1(stored)).value());
    };
    QyDetail.FieldsData = {
        {.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = 16},
        {.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 24},
        {.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 6},
        {.FieldName = "ENDPRODUCT_NUMBER", .DisplayLabel = "数量", .DisplayWidth = 8, .Kind = "N"},
        {.FieldName = "ENDPRODUCT_PRICE", .DisplayLabel = "单价", .DisplayWidth = 10, .Kind = "N", .GridFormat = format},
        {.FieldName = "ENDPRODUCT_MONEY", .DisplayLabel = "金额", .DisplayWidth = 10, .Kind = "N", .GridFormat = format},
        {.FieldName = "ENDPRODUCT_KICKBACK_MONEY", .DisplayLabel = "折扣金额", .DisplayWidth = 10, .Kind = "N",
         .GridFormat = format},
        {.FieldName = "ENDPRODUCT_REAL_MONEY", .DisplayLabel = "实售金额", .DisplayWidth = 10, .Kind = "N", .GridFormat = format}};

    tickets_ = new TKVNDBGrid(this);
    tickets_->setObjectName(QStringLiteral("DBGrid1"));
    tickets_->setDataSet(&Query);
    lines_ = new TKVNDBGrid(this);
    lines_->setObjectName(QStringLiteral("DBGrid2"));
    lines_->setDataSet(&QyDetail);
    // Tab reaches the lines of a long basket; Enter and F3 choose the ticket from either list.
    hooks_.addGrid(tickets_);
    hooks_.addGrid(lines_);
    // The view pointers and AfterScroll point back into this form, which the destructor clears.
    Query.view = &hooks_;
    QyDetail.view = &hooks_;
    // Every scroll calls openLines, which reads the lines again only when the ticket id has
    // changed.
    Query.AfterScroll = [this](TDataSet&) { openLines(); };

    auto* ok = new QPushButton(QStringLiteral("确定[F3]"), this);
    auto* close = new QPushButton(QStringLiteral("关闭[F12]"), this);
    allTills_ = new QCheckBox(QStringLiteral("全部收银机[F5]"), this);
    bindKey(Qt::Key_F5, allTills_);
    connect(allTills_, &QCheckBox::toggled, this, [this] { openTickets(); });
    bindKey(Qt::Key_F3, ok);
    bindKey(Qt::Key_Return, ok);
    bindKey(Qt::Key_Enter, ok);
    bindKey(Qt::Key_F12, close);
    connect(ok, &QPushButton::clicked, this, &TSelectStopSellEndproductForm::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(tickets_, &QAbstractItemView::doubleClicked, this, &TSelectStopSellEndproductForm::choose);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(tickets_);
    split->addWidget(lines_);
    split->setSizes({200, 220});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(allTills_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(760, 480);
}

TSelectStopSellEndproductForm::~TSelectStopSellEndproductForm() {
    // Cleared first so that the datasets, still alive after this body runs, no longer call into
    // the form or its hooks while they are torn down.
    Query.AfterScroll = nullptr;
    Query.view = nullptr;
    QyDetail.view = nullptr;
}

void TSelectStopSellEndproductForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // Only a show the program requests reads the list again; a show from the window system, such
    // as restoring from minimised, keeps the current row.
    if (e->spontaneous()) return;
    openTickets();
    tickets_->setFocus();
}

void TSelectStopSellEndproductForm::openTickets() {
    // Filled before Query opens, because OnCalcFields reads due_ while the rows are calculated.
    due_ = UnpaidTicketAmounts();
    Query.setSql(HeldTicketsSql(allTills_->isChecked(), except_));
    Query.open();
    ArrangeColumns(tickets_, Query.FieldsData);
    // Called explicitly in case opening fires no scroll; if it does fire one, this call finds the
    // same id and returns.
    openLines();
}

// The statement names the ticket, as the lines are read once per ticket shown.
void TSelectStopSellEndproductForm::openLines() {
    const QString id = currentRecordId();
    // An empty Query gives an empty id, which still opens a statement that selects by that empty
    // id.
    if (QyDetail.active() && id == linesOf_) return;
    linesOf_ = id;
    QyDetail.setSql(QStringLiteral("SELECT * FROM KV_POS_SELL_DETAIL_TABLE  WHERE SELL_RECORD_ID = ") + Quoted(id) +
                    QStringLiteral(" ORDER BY DETAIL_RECORD_ID"));
    QyDetail.open();
}

QString TSelectStopSellEndproductForm::currentRecordId() const {
    return Query.active() && !Query.isEmpty() ? Query.fieldByName(QStringLiteral("SELL_RECORD_ID")).asString() : QString();
}

void TSelectStopSellEndproductForm::choose() {
    // With no ticket selected, the warning shows and the window stays open.
    if (currentRecordId().isEmpty()) return ShowWarningOn(this, QStringLiteral("必须选择一个销费单据"));
    accept();
}

QString PickHeldTicket(const Rounding& money, QWidget* parent, const QString& except) {
    TSelectStopSellEndproductForm pick(money, parent, except);
    // The id is read after the window closes, from the row that was current when it was accepted.
    return RunModal(pick) == QDialog::Accepted ? pick.currentRecordId() : QString();
}

}  // namespace kv
