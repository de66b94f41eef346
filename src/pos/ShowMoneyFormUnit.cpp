/*
 * Shows the cashier's running totals in a dialog. The constructor lays out twelve fixed caption
 * and value pairs, and each showing then rebuilds one pair per tender below them. refresh loads
 * the totals for the logged-on user name, fills the fixed values by position and recreates the
 * tender rows. values_ keeps every caption with its label, so shown() can find any figure by its
 * caption. F7 prints the totals loaded by the last refresh, and F12 closes the dialog.
 */
#include "pos/ShowMoneyFormUnit.h"

#include "controls/CommandGuard.h"
#include "data/AppValues.h"
#include "pos/ReceiptBody.h"

#include <QDate>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// The order matters: the constructor places each pair by its index, and refresh fills values_ by
// the same index from a list in this same order.
const char* const kCaptions[] = {"操作员姓名:", "操作员编号:",   "统计日期:", "销售折扣金额:", "销售金额:",
                                 "收款金额:",   "销售赊帐金额:", "退货折扣金额:", "退货金额:", "退款总额:",
                                 "退货赊帐金额:", "现金合计:"};

// AppToday must be in yyyy-MM-dd form; if it is empty or in another form, the system date is shown
// instead.
QString TodayText() {
    const QDate d = QDate::fromString(AppToday, QStringLiteral("yyyy-MM-dd"));
    return (d.isValid() ? d : QDate::currentDate()).toString(QStringLiteral("yyyy年MM月dd日"));
}
}  // namespace

TShowMoneyForm::TShowMoneyForm(QWidget* parent) : TKVDialog(parent) {
    setObjectName(QStringLiteral("ShowMoneyForm"));
    setWindowTitle(QStringLiteral("商品销售金额统计数据显示窗口"));
    auto* grid = new QGridLayout;
    QFont big = font();
    big.setPointSize(12);
    int i = 0;
    for (const char* caption : kCaptions) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        auto* value = new QLabel(this);
        label->setFont(big);
        value->setFont(big);
        value->setMinimumWidth(160);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // People and date on top; selling on the left, returns on the right; cash last.
        int row, column;
        // Places pair i on the grid. Indexes 0 to 2 go across row 0 in columns 0, 2 and 4; 3 to 6
        // go down rows 1 to 4 in column 0; 7 to 10 go down rows 1 to 4 in column 2; 11 goes to row
        // 5. For example, i = 8 lands in row 2, column 2, with its value in column 3.
        if (i < 3) row = 0, column = i * 2;
        else if (i < 7) row = i - 2, column = 0;
        else if (i < 11) row = i - 6, column = 2;
        else row = 5, column = 0;
        // The name, number and date are text, so they are aligned left; the amounts stay aligned
        // right.
        if (i < 3) value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(label, row, column, Qt::AlignRight);
        grid->addWidget(value, row, column + 1);
        values_.append({QString::fromUtf8(caption), value});
        ++i;
    }
    print_ = new QPushButton(QStringLiteral("打印[F7]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F7, print_);
    bindKey(Qt::Key_F12, close_);
    // Prints totals_ exactly as the last refresh loaded them, not reloaded.
    connect(print_, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { PrintRunningTotals(totals_, heading()); }); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);  // a display: nothing to take
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(close_);
    // The day by tender, filled when shown.
    tenderGrid_ = new QGridLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(tenderGrid_);
    layout->addLayout(buttons);
}

// Finds the first pair whose caption matches, so a fixed caption wins over a tender whose name
// plus ":" happens to equal it. An unknown caption gives an empty string.
QString TShowMoneyForm::shown(const QString& caption) const {
    for (const auto& [c, label] : values_)
        if (c == caption) return label->text();
    return {};
}

TotalsHeading TShowMoneyForm::heading() const { return {AppStoreName, AppUserName, AppUserId, TodayText()}; }

// Refreshing on every show keeps the figures current each time the dialog is opened again.
void TShowMoneyForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    refresh();
    print_->setFocus();
}

void TShowMoneyForm::refresh() {
    totals_ = LoadRunningTotals(AppUserName);
    const RunningTotals& t = totals_;
    const QStringList texts = {AppUserName,       AppUserId,        TodayText(),      F2(t.sellKickback),
                               F2(t.sellReal),    F2(t.sellCash),   F2(t.sellOwe),    F2(t.returnKickback),
                               F2(t.returnReal),  F2(t.returnCash), F2(t.returnOwe),  F2(t.cashTotal())};
    for (int i = 0; i < texts.size(); ++i) values_[i].second->setText(texts[i]);
    while (values_.size() > texts.size()) values_.removeLast();
    // takeAt(0) empties the layout one item at a time; both the label and the layout item are
    // deleted.
    while (QLayoutItem* item = tenderGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QFont big = font();
    big.setPointSize(12);
    int i = 0;
    // Places two tenders per row: the row is i / 2 and the caption column is (i % 2) * 2. For
    // example, the third tender (i = 2) goes to row 1, columns 0 and 1.
    for (const TenderTotal& tender : t.tenders) {
        const QString caption = tender.name + QLatin1Char(':');
        auto* label = new QLabel(caption, this);
        auto* value = new QLabel(F2(tender.net()), this);
        label->setFont(big);
        value->setFont(big);
        value->setMinimumWidth(160);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tenderGrid_->addWidget(label, i / 2, (i % 2) * 2, Qt::AlignRight);
        tenderGrid_->addWidget(value, i / 2, (i % 2) * 2 + 1);
        values_.append({caption, value});
        ++i;
    }
}

}  // namespace kv
