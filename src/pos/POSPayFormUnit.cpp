#include "pos/POSPayFormUnit.h"

#include "controls/Colors.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "pos/PosLineDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TPosSettleForm::TPosSettleForm(Mode mode, PosTicket& ticket, bool moneyRight, bool askPrint, QWidget* parent)
    : TKVDialog(parent), mode_(mode), ticket_(ticket), boxes_(ticket.totals()), askPrint_(askPrint) {
    const bool pay = mode == Mode::Pay;
    setWindowTitle(pay ? QStringLiteral("商品销售付款结帐窗口") : QStringLiteral("商品销售赊帐窗口"));
    const QString dueLabel = selling() ? QStringLiteral("应付金额") : QStringLiteral("应退金额");
    QFont big = font();
    big.setPointSize(14);
    setFont(big);
    auto* grid = new QGridLayout;
    int row = 0;
    const auto add = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    add(QStringLiteral("合计金额"), money_ = new QLabel(boxes_.money, this));
    add(QStringLiteral("扣率"), rate_ = new QLabel(boxes_.rate, this));
    add(QStringLiteral("折扣金额"), kickback_ = new QLabel(boxes_.kickback, this));
    const auto edit = [&](const QString& text) {
        auto* e = new TKVEdit(this);
        e->EditType = TEditTypes::etFloat;
        e->setMaxLength(12);
        e->setText(text);
        e->setColor(ColorFromBgr(AppEditColor));
        e->ColorOnFocus = ColorFromBgr(AppFocusColor);
        return e;
    };
    due_ = edit(boxes_.due);
    dueText_ = new QLabel(boxes_.due, this);
    auto* dueBox = new QWidget(this);
    auto* dueRow = new QHBoxLayout(dueBox);
    dueRow->setContentsMargins(0, 0, 0, 0);
    dueRow->addWidget(due_);
    dueRow->addWidget(dueText_);
    add(dueLabel, dueBox);
    // Without the money right the amount due is plain text; a credit may always lower it.
    const bool editable = !pay || moneyRight;
    due_->setVisible(editable);
    dueText_->setVisible(!editable);
    second_ = edit(QString());
    add(pay ? (selling() ? QStringLiteral("预收金额") : QStringLiteral("预退金额")) : QStringLiteral("赊帐金额"), second_);
    add(pay ? QStringLiteral("找零金额") : QStringLiteral("实付金额"), result_ = new QLabel(this));

    auto* ok = new QPushButton(QStringLiteral("结帐[F3]"), this);
    auto* close = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, ok);
    bindKey(Qt::Key_F12, close);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(due_, &QLineEdit::textEdited, this, [this] {
        dueTyped();
        secondChanged();
    });
    connect(second_, &QLineEdit::textChanged, this, [this] { secondChanged(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

QString TPosSettleForm::resultText() const { return result_->text(); }

void TPosSettleForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    second_->clear();
    result_->clear();
    if (mode_ == Mode::Credit) kickback_->clear();
    second_->setFocus();
}

// Lowering the amount due records the difference as the ticket's discount.
void TPosSettleForm::dueTyped() {
    boxes_ = LowerAmountDue(boxes_, due_->text().trimmed(), ticket_.rounding);
    kickback_->setText(boxes_.kickback);
    rate_->setText(boxes_.rate);
}

void TPosSettleForm::secondChanged() {
    const QString due = due_->text().trimmed();
    if (mode_ == Mode::Pay)
        result_->setText(ChangeAmount(second_->text().trimmed(), due, ticket_.rounding));
    else
        result_->setText(PaidPart(due, second_->text().trimmed(), ticket_.rounding));
}

void TPosSettleForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Up && due_->isVisible()) return due_->setFocus();
    if (e->key() == Qt::Key_Down) return second_->setFocus();
    TKVDialog::keyPressEvent(e);
}

bool TPosSettleForm::enterPressed(QWidget* field) {
    if (field == due_ || field == second_) {
        confirm();
        return true;
    }
    return false;
}

void TPosSettleForm::confirm() {
    const QString due = due_->text().trimmed();
    payment_ = {};
    payment_.boxes = boxes_;
    payment_.boxes.due = due;
    if (pointsFor && !ticket_.memberId.isEmpty()) payment_.points = pointsFor(due);
    if (mode_ == Mode::Pay) {
        const QString refusal = PaymentRefusal(due, second_->text().trimmed());
        if (!refusal.isEmpty()) {
            ShowWarningOn(this, refusal);
            second_->setFocus();
            return;
        }
        payment_.tendered = second_->text().trimmed();
    } else {
        payment_.credit = second_->text().trimmed();
        const QString refusal = CreditRefusal(due, payment_.credit);
        if (!refusal.isEmpty()) {
            ShowWarningOn(this, refusal);
            second_->setFocus();
            return;
        }
        if (ParseMoney(payment_.credit) != 0) {
            TPosCustomerForm customer(this);
            if (RunModal(customer) != QDialog::Accepted) return;
            payment_.customer = customer.name();
        } else if (!AskYesNoOn(this, QStringLiteral("没有赊帐金额，是否结帐"))) {
            return;
        }
    }
    try {
        if (mode_ == Mode::Pay)
            ticket_.pay(payment_);
        else
            ticket_.credit(payment_);
    } catch (...) {
        // The ticket stays open and unpaid; the cashier may try again or close.
        second_->setFocus();
        return;
    }
    print_ = askPrint_ ? AskYesNoOn(this, QStringLiteral("是否打印小票")) : false;
    accept();
}

}  // namespace kv
