/*
 * Queries one member's tickets, the goods one member bought, or the members who bought one goods.
 * MemberQueryPanel is the shared input strip: a period, a key field, read-only totals and a
 * ticket-kind choice. Its checked method validates the period and then the key, and showTotals
 * fills the totals or warns when the member has no tickets. Each form's statistic runs on Enter in
 * the key field, or on a kind click once a list is open, and hands SQL from the query logic to
 * runStatistic. Printing shares MemberList for the header, ExportColumns to mirror report columns
 * into Excel, and Preview.
 */
#include "settlement/ClientSellQueryFormUnit.h"

#include "controls/KVComboEdit.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/DataSet.h"
#include "data/MessageService.h"
#include "forms/AnalyzeLogic.h"
#include "members/MemberReports.h"
#include "printing/PrevFormUnit.h"
#include "settlement/SalesGrids.h"
#include "settlement/SettlementWindows.h"
#include "settlement/SalesQueryLogic.h"
#include "forms/PrintGuard.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace kv {

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// AppToday as an ISO date, or the system date when it is empty or does not parse.
QDate Today() {
    const QDate d = QDate::fromString(AppToday, Qt::ISODate);
    return d.isValid() ? d : QDate::currentDate();
}

QString PeriodHeading(const PeriodCheck& p) {
    return S("统计范围：") + ChineseDateText(p.from) + S(" --- ") + ChineseDateText(p.to);
}

// Kind defaults to "C" and the footer to empty.
TFieldsData Column(const char* name, const char* label, const char* kind = "C", const char* footer = "") {
    TFieldsData f;
    f.FieldName = S(name);
    f.DisplayLabel = S(label);
    f.Kind = S(kind);
    f.Footer = S(footer);
    return f;
}
// A numeric column whose footer totals it.
TFieldsData Sum(const char* name, const char* label) { return Column(name, label, "N", "@Sum"); }

// Shows a non-blocking preview whose pages and Excel export both read the same data set.
void Preview(const TListPrint& p, TDataSet& data, QWidget* parent) {
    auto* form = new TPrevForm(parent);
    form->Excel = p.excel;
    form->setExcelDataSet(&data);
    form->setPages(TReportPages(p.report, data));
    form->show();
}

TReportDefinition MemberList(const QString& title, const QString& heading) {
    TReportDefinition r;
    r.title = title;
    r.headerLines = {AppStoreName, heading};
    r.paper = TReportPaper::A4Portrait();
    r.footerText = S("打印日期:") + AppToday;
    return r;
}

// Every report column with a field goes to the export under its caption, so the sequence column,
// which has none, is left out and the export follows the printed column order.
void ExportColumns(TListPrint& p) {
    p.excel.ReportName = p.report.title;
    for (const TReportColumn& c : p.report.columns)
        if (!c.field.isEmpty()) p.excel.Fields.push_back({c.field, c.caption});
}

}  // namespace

// The period defaults to the first of the working month through the working day. kindCaptions must
// not be empty: button 0 is checked unconditionally.
MemberQueryPanel::MemberQueryPanel(const QString& keyCaption, const QStringList& kindCaptions, QWidget* parent)
    : QWidget(parent) {
    const QDate today = Today();
    EditFromDate = NewDateField(this, QDate(today.year(), today.month(), 1).toString(Qt::ISODate));
    EditToDate = NewDateField(this, today.toString(Qt::ISODate));
    KeyLabel = new QLabel(keyCaption, this);
    EditKey = new TKVEdit(this);
    EditKey->setMaxLength(20);
    const auto output = [this] {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    EditSales = output();
    EditReturns = output();
    EditPoints = output();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(S("起始日期"), this), 0, 0);
    grid->addWidget(EditFromDate, 0, 1);
    grid->addWidget(new QLabel(S("终止日期"), this), 0, 2);
    grid->addWidget(EditToDate, 0, 3);
    grid->addWidget(KeyLabel, 0, 4);
    grid->addWidget(EditKey, 0, 5);
    grid->addWidget(new QLabel(S("合计消费"), this), 1, 0);
    grid->addWidget(EditSales, 1, 1);
    grid->addWidget(new QLabel(S("合计退货"), this), 1, 2);
    grid->addWidget(EditReturns, 1, 3);
    grid->addWidget(new QLabel(S("合计积分"), this), 1, 4);
    grid->addWidget(EditPoints, 1, 5);
    Kinds = new QButtonGroup(this);
    auto* kinds = new QHBoxLayout;
    // Each kind button's id is its caption index; kinds() maps those ids back.
    for (int i = 0; i < kindCaptions.size(); ++i) {
        auto* b = new QRadioButton(kindCaptions[i], this);
        Kinds->addButton(b, i);
        kinds->addWidget(b);
    }
    Kinds->button(0)->setChecked(true);
    kinds->addStretch(1);
    grid->addLayout(kinds, 2, 0, 1, 6);
}

// Id 1 is sales only and 2 returns only; 0, or -1 when nothing is checked, means all tickets.
// Callers must pass captions in that order.
TicketKinds MemberQueryPanel::kinds() const {
    switch (Kinds->checkedId()) {
    case 1: return TicketKinds::Sales;
    case 2: return TicketKinds::Returns;
    default: return TicketKinds::All;
    }
}

// The period is checked before the key, and the focus goes to the first field that fails; on
// success the checked period is returned.
std::optional<PeriodCheck> MemberQueryPanel::checked(const QString& emptyKeyMessage) {
    const PeriodCheck p = CheckPeriod(EditFromDate->text(), EditToDate->text());
    if (!p.ok()) {
        ShowWarning(p.message);
        (p.field == 0 ? EditFromDate : EditToDate)->setFocus();
        return std::nullopt;
    }
    if (EditKey->text().trimmed().isEmpty()) {
        ShowWarning(emptyKeyMessage);
        EditKey->setFocus();
        return std::nullopt;
    }
    return p;
}

void MemberQueryPanel::clearTotals() {
    EditSales->clear();
    EditReturns->clear();
    EditPoints->clear();
}

// Totals are cleared first, so a failed lookup leaves no stale figures. No totals for the card and
// kind means a warning and false, and callers then skip the listing.
bool MemberQueryPanel::showTotals(const QString& card, const PeriodCheck& period, TicketKinds k) {
    clearTotals();
    const auto totals = QueryMemberTotals(card, period.from, period.to, k);
    if (!totals) {
        ShowWarning(NoMemberTicketsText(card, k));
        return false;
    }
    EditSales->setText(totals->sales);
    EditReturns->setText(totals->returns);
    EditPoints->setText(totals->points);
    return true;
}

// ---- one member's tickets ----

TClientSellQueryForm::TClientSellQueryForm(QWidget* owner) : TKVAnalyzeForm(owner) {
    setObjectName(S("ClientSellQueryForm"));
    setWindowTitle(S("会员消费金额数据查询窗口"));
    RightGroupName = S("数据统计报表");
    RightProgramName = S("会员消费金额数据查询");
    button_find->hide();
    // The panel sits at the top of the body; the caption order matches the ids kinds() reads.
    Panel = new MemberQueryPanel(S("会员卡号"), {S("统计消费、退货数据"), S("只统计消费数据"), S("只统计退货数据")}, body());
    bodyLayout()->insertWidget(0, Panel);
    // Selecting in the key field is marked handled and runs the query.
    Panel->EditKey->OnSelect = [this](bool& handled) {
        handled = true;
        run([this] { statistic(); });
    };
    // Changing the kind reruns only when a list is already open.
    connect(Panel->Kinds, &QButtonGroup::idClicked, this, [this] {
        if (Query.active()) run([this] { statistic(); });
    });
    // The grid shows the kept-ticket fields plus the profit columns AddTicketProfits adds.
    Query.FieldsData = KeptTicketFields();
    AddTicketProfits(Query);
    DBGrid1->LayoutFormName = S("ClientSellQuery");
    DBGrid1->LayoutTable = S("SYS_CLIENT_SELL_QUERY_TABLE");
    KeepColumnsInFieldsOrder(DBGrid1);
    resize(980, 600);
}

void TClientSellQueryForm::firstShow() {
    TKVAnalyzeForm::firstShow();
    button_analyze->setEnabled(true);
    Panel->EditKey->setFocus();
}

// The list is opened only when the member has totals for the period and kind. The key is refocused
// and selected either way, ready for the next card.
void TClientSellQueryForm::statistic() {
    const auto period = Panel->checked(S("必须输入会员卡号"));
    if (!period) return;
    const QString card = Panel->EditKey->text().trimmed();
    const TicketKinds k = Panel->kinds();
    if (Panel->showTotals(card, *period, k)) runStatistic(MemberTicketsSql(card, period->from, period->to, k), PeriodHeading(*period));
    Panel->EditKey->setFocus();
    Panel->EditKey->selectAll();
}

void TClientSellQueryForm::printClick() {
    if (!HasRowsToPrint(Query)) return;
    TListPrint p;
    p.report = MemberList(S("会员消费金额数据"), S("会员卡号：") + Panel->EditKey->text().trimmed() + S("  ") + LabelHeading->text());
    p.report.columns = {{S("序号"), {}, 5, Qt::AlignRight},
                        {S("单据日期"), S("SELL_DATE"), 10},
                        {S("单据编号"), S("SELL_ID"), 14},
                        {S("单据类别"), S("SELL_TYPE"), 8},
                        {S("销费金额"), S("SELL_TOTAL_REAL_MONEY"), 12, Qt::AlignRight, false, 2},
                        {S("退货金额"), S("RETURN_TOTAL_REAL_MONEY"), 12, Qt::AlignRight, false, 2},
                        {S("会员积分"), S("SELL_INTEGRAL"), 10, Qt::AlignRight}};
    const double sales = ColumnSum(Query, S("SELL_TOTAL_REAL_MONEY"));
    const double returns = ColumnSum(Query, S("RETURN_TOTAL_REAL_MONEY"));
    // The second line is net spending: sales 500 and returns 120 give 380.
    p.report.summaryLines = {S("金额合计：") + S("销费金额 ") + FormatMoney(10, true, sales) + S("    退货金额 ") +
                                 FormatMoney(10, true, returns) + S("    会员积分 ") +
                                 FormatMoney(10, false, ColumnSum(Query, S("SELL_INTEGRAL"))),
                             S("消费金额合计：") + FormatMoney(10, true, sales - returns)};
    ExportColumns(p);
    Preview(p, Query, this);
}

// ---- goods of a member, members of a goods ----

TClientEndproductQueryForm::TClientEndproductQueryForm(QWidget* owner) : TKVAnalyzeForm(owner) {
    setObjectName(S("ClientEndproductQueryForm"));
    setWindowTitle(S("会员购买商品数据查询窗口"));
    RightGroupName = S("数据统计报表");
    RightProgramName = S("会员购买商品数据查询");
    button_find->hide();
    // Same kind order as the ticket form, so kinds() maps alike.
    Panel = new MemberQueryPanel(S("会员卡号"), {S("统计消费、退货数据"), S("只统计销售数据"), S("只统计退货数据")}, body());
    auto* modes = new QGroupBox(S("查询方式"), body());
    ByCard = new QRadioButton(S("按会员卡号查询"), modes);
    ByGoods = new QRadioButton(S("按商品编码查询"), modes);
    ByCard->setChecked(true);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->addWidget(ByCard);
    modeRow->addWidget(ByGoods);
    // Order ids: 0 by quantity, 1 by amount, 2 by goods code; the checked id goes unchanged to
    // MemberGoodsSql, with code order the default.
    auto* orders = new QGroupBox(S("排序方式"), body());
    Orders = new QButtonGroup(this);
    auto* orderRow = new QHBoxLayout(orders);
    const QStringList orderCaptions = {S("按商品数量排序"), S("按商品金额排序"), S("商品编码排序")};
    for (int i = 0; i < orderCaptions.size(); ++i) {
        auto* b = new QRadioButton(orderCaptions[i], orders);
        Orders->addButton(b, i);
        orderRow->addWidget(b);
    }
    Orders->button(2)->setChecked(true);
    auto* choices = new QHBoxLayout;
    choices->addWidget(modes);
    choices->addWidget(orders);
    choices->addStretch(1);
    bodyLayout()->insertWidget(0, Panel);
    bodyLayout()->insertLayout(1, choices);
    // The two mode buttons share a group box, so toggling ByCard fires on every change of mode.
    connect(ByCard, &QRadioButton::toggled, this, [this] { modeChanged(); });
    Panel->EditKey->OnSelect = [this](bool& handled) {
        handled = true;
        run([this] { statistic(); });
    };
    connect(Panel->Kinds, &QButtonGroup::idClicked, this, [this] {
        if (Query.active()) run([this] { statistic(); });
    });
    DBGrid1->LayoutFormName = S("ClientEndproductQuery");
    DBGrid1->LayoutTable = S("SYS_CLIENT_ENDPRODUCT_TABLE");
    KeepColumnsInFieldsOrder(DBGrid1);
    resize(980, 600);
}

void TClientEndproductQueryForm::firstShow() {
    TKVAnalyzeForm::firstShow();
    button_analyze->setEnabled(true);
    Panel->EditKey->setFocus();
}

// The goods query takes neither a ticket kind nor an order, so both choices are disabled in goods
// mode. Key and totals are cleared so a key from the other mode is never reused.
void TClientEndproductQueryForm::modeChanged() {
    const bool card = ByCard->isChecked();
    Panel->KeyLabel->setText(card ? S("会员卡号") : S("商品编码"));
    for (QAbstractButton* b : Panel->Kinds->buttons()) b->setEnabled(card);
    for (QAbstractButton* b : Orders->buttons()) b->setEnabled(card);
    Panel->clearTotals();
    Panel->EditKey->clear();
    Panel->EditKey->setFocus();
}

// Each mode sets its own FieldsData before the query runs. In card mode the member's totals must
// exist first; in goods mode totals are only cleared.
void TClientEndproductQueryForm::statistic() {
    const bool card = ByCard->isChecked();
    const auto period = Panel->checked(card ? S("必须输入会员卡号") : S("必须输入商品编码"));
    if (!period) return;
    const QString key = Panel->EditKey->text().trimmed();
    if (card) {
        const TicketKinds k = Panel->kinds();
        if (!Panel->showTotals(key, *period, k)) return;
        Query.FieldsData = {Column("ENDPRODUCT_ID", "商品编码", "C", "合计:"), Column("ENDPRODUCT_NAME", "商品名称", "C", "@Count"),
                            Column("ENDPRODUCT_UNIT", "单位"),         Sum("SELL_NUMBER", "销售数量"),
                            Sum("SELL_MONEY", "销售金额"),             Sum("SELL_KICKBACK_MONEY", "销售折扣金额"),
                            Sum("SELL_REAL_MONEY", "实收金额"),        Sum("RETURN_NUMBER", "退货数量"),
                            Sum("RETURN_MONEY", "退货金额"),           Sum("RETURN_KICKBACK_MONEY", "退货折扣金额"),
                            Sum("RETURN_REAL_MONEY", "实退金额")};
        runStatistic(MemberGoodsSql(key, period->from, period->to, k, Orders->checkedId()), PeriodHeading(*period));
    } else {
        Panel->clearTotals();
        Query.FieldsData = {Column("CLIENT_ID", "会员卡号", "C", "合计:"), Column("CLIENT_NAME", "会员名称", "C", "@Count"),
                            Sum("SELL_NUMBER", "销售数量"),           Sum("SELL_MONEY", "销售金额"),
                            Sum("SELL_KICKBACK_MONEY", "销售折扣金额"), Sum("SELL_REAL_MONEY", "实收金额"),
                            Sum("SELL_COST_MONEY", "销售成本"),       Sum("SELL_GAIN_MONEY", "销售利润"),
                            Sum("RETURN_NUMBER", "退货数量"),         Sum("RETURN_MONEY", "退货金额"),
                            Sum("RETURN_KICKBACK_MONEY", "退货折扣金额"), Sum("RETURN_REAL_MONEY", "实退金额"),
                            Sum("RETURN_COST_MONEY", "退货成本"),     Sum("RETURN_GAIN_MONEY", "退货利润")};
        runStatistic(GoodsMembersSql(key, period->from, period->to), PeriodHeading(*period));
    }
    // The grid's columns are rebuilt because the field list differs between the two modes.
    DBGrid1->clearPrepared();
    DBGrid1->PrepareColumns();
    // Records the mode of the list actually shown, so printing follows the data even after the
    // mode buttons change; a card lookup that fails returns earlier and leaves it as it was.
    listedByCard_ = card;
    Panel->EditKey->setFocus();
    Panel->EditKey->selectAll();
}

// Nothing is printed for an empty list. The columns follow listedByCard_, not the current mode
// button.
void TClientEndproductQueryForm::printClick() {
    if (!HasRowsToPrint(Query)) return;
    TListPrint p;
    const QString key = Panel->EditKey->text().trimmed();
    // Money columns are 11 wide with 2 decimals; quantity columns are 9 wide.
    const auto money = [](const char* caption, const char* field) {
        return TReportColumn{S(caption), S(field), 11, Qt::AlignRight, false, 2};
    };
    const auto number = [](const char* caption, const char* field) {
        return TReportColumn{S(caption), S(field), 9, Qt::AlignRight};
    };
    if (listedByCard_) {
        p.report = MemberList(S("会员购买商品数据"), S("会员卡号：") + key + S("  ") + LabelHeading->text());
        p.report.columns = {{S("序号"), {}, 5, Qt::AlignRight},
                            {S("商品编码"), S("ENDPRODUCT_ID"), 14},
                            {S("商品名称"), S("ENDPRODUCT_NAME"), 24, Qt::AlignLeft, false, -1, true},
                            number("销售数量", "SELL_NUMBER"),
                            money("销售金额", "SELL_REAL_MONEY"),
                            number("退货数量", "RETURN_NUMBER"),
                            money("退货金额", "RETURN_REAL_MONEY")};
    } else {
        p.report = MemberList(S("商品购买会员数据"), S("商品编码：") + key + S("  ") + LabelHeading->text());
        p.report.columns = {{S("序号"), {}, 5, Qt::AlignRight},
                            {S("会员卡号"), S("CLIENT_ID"), 14},
                            {S("会员名称"), S("CLIENT_NAME"), 16},
                            number("销售数量", "SELL_NUMBER"),
                            money("销售金额", "SELL_REAL_MONEY"),
                            money("销售利润", "SELL_GAIN_MONEY"),
                            number("退货数量", "RETURN_NUMBER"),
                            money("退货金额", "RETURN_REAL_MONEY"),
                            money("退货利润", "RETURN_GAIN_MONEY")};
    }
    // Every right-aligned column with a field is totalled, money ones where decimals is 2. In card
    // mode that gives sales quantity, sales money, return quantity and return money.
    QString totals = S("合计：");
    for (const TReportColumn& c : p.report.columns)
        if (!c.field.isEmpty() && c.alignment == Qt::AlignRight)
            totals += S("  ") + c.caption + S(" ") + FormatMoney(10, c.decimals == 2, ColumnSum(Query, c.field));
    p.report.summaryLines = {totals};
    ExportColumns(p);
    Preview(p, Query, this);
}

TKVBaseForm* NewClientSellQueryForm(QWidget* owner) { return new TClientSellQueryForm(owner); }
TKVBaseForm* NewClientEndproductQueryForm(QWidget* owner) { return new TClientEndproductQueryForm(owner); }

}  // namespace kv
