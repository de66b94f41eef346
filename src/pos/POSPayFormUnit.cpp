/*
 * Settles a PosTicket in one of two modes. In Pay mode a TenderSplit tracks what each tender has
 * taken against the amount due: an amount typed in second_ is taken by a tender's key, a scanned
 * payment code goes through enteredInSecond, and refreshTenders redraws the taken amount, the
 * remainder, the tender list and the change. In Credit mode second_ holds the credit amount and
 * the result shows the paid part. dueTyped recomputes boxes_ when the amount due is lowered, and
 * confirm builds a PosPayment, records it on the ticket and accepts only if that call does not
 * throw.
 */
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
    tenders_ = LoadTenders();
    const QString dueLabel = selling() ? QStringLiteral("应付金额") : QStringLiteral("应退金额");
    QFont big = font();
    big.setPointSize(14);
    setFont(big);
    auto* grid = new QGridLayout;
    int row = 0;
    // row is captured by reference, so each add uses the next grid row; after the last add, row -
    // 1 is the result's row.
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
    // The label starts with the same amount as the edit; dueTyped does not update it.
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
    if (pay) {
        // A scanned payment code is longer than any amount.
        second_->setMaxLength(24);
        second_->setMaxBytes(24);
        // The split starts from the unlowered amount due; dueTyped and confirm keep it in step
        // with later changes.
        split_.emplace(ParseMoney(boxes_.due), ticket_.rounding, selling());
        add(selling() ? QStringLiteral("已收金额") : QStringLiteral("已退金额"), taken_ = new QLabel(this));
        add(split_->remainderCaption(), remainder_ = new QLabel(this));
    }
    add(pay ? QStringLiteral("找零金额") : QStringLiteral("实付金额"), result_ = new QLabel(this));
    // The caption label created by add for the result row is fetched back from the grid so
    // showChange can switch it between change and amount still owed.
    resultCaption_ = qobject_cast<QLabel*>(grid->itemAtPosition(row - 1, 0)->widget());

    auto* ok = new QPushButton(QStringLiteral("结帐[F3]"), this);
    auto* close = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, ok);
    bindKey(Qt::Key_F12, close);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires only when the cashier types, not on setText, so only their own change to
    // the amount due lowers it and recomputes the discount.
    connect(due_, &QLineEdit::textEdited, this, [this] {
        dueTyped();
        secondChanged();
    });
    // textChanged also fires on clear(), so clearing the field after a tender is taken redraws the
    // result.
    connect(second_, &QLineEdit::textChanged, this, [this] { secondChanged(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    if (pay) {
        // One button per tender, pressed by its key: the typed amount (or the remainder)
        // is taken by that tender.
        auto* tenderRow = new QHBoxLayout;
        for (const Tender& t : tenders_) {
            auto* b = new QPushButton(t.name + QStringLiteral("[") + t.key + QStringLiteral("]"), this);
            b->setObjectName(QStringLiteral("Tender") + t.id);
            b->setFocusPolicy(Qt::NoFocus);
            // Only single-letter keys get a shortcut: key "w" becomes Qt::Key_A + ('W' - 'A'),
            // which is Qt::Key_W; any other key appears only in the button text.
            if (t.key.size() == 1 && t.key[0].isLetter()) bindKey(Qt::Key_A + (t.key[0].toUpper().unicode() - 'A'), b);
            connect(b, &QPushButton::clicked, this, [this, t] { takeTender(t); });
            tenderRow->addWidget(b);
        }
        auto* undo = new QPushButton(QStringLiteral("删除上一笔[Del]"), this);
        undo->setFocusPolicy(Qt::NoFocus);
        bindKey(Qt::Key_Delete, undo);
        connect(undo, &QPushButton::clicked, this, [this] {
            // Del removes the last tender taken and redraws the totals and the list.
            split_->removeLast();
            refreshTenders();
        });
        tenderRow->addStretch();
        tenderRow->addWidget(undo);
        layout->addLayout(tenderRow);
        tenderList_ = new QLabel(this);
        tenderList_->setObjectName(QStringLiteral("TenderList"));
        tenderList_->setWordWrap(true);
        layout->addWidget(tenderList_);
        auto* hint = new QLabel(QStringLiteral("输入金额后按付款方式的键收取;扫付款码收取未付金额;Enter:输入的金额为现金,结帐"), this);
        QFont small = font();
        small.setPointSize(10);
        hint->setFont(small);
        layout->addWidget(hint);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Fills the tender labels and change at start; in Credit mode split_ is empty and nothing is
    // done.
    refreshTenders();
}

QString TPosSettleForm::resultText() const { return result_->text(); }
QString TPosSettleForm::resultCaption() const { return resultCaption_->text(); }
// remainder_ exists only in Pay mode; in Credit mode this returns an empty string.
QString TPosSettleForm::remainderText() const { return remainder_ ? remainder_->text() : QString(); }

QStringList TPosSettleForm::tenderLines() const {
    QStringList lines;
    if (!split_) return lines;
    for (const TenderLine& l : split_->lines())
        lines << l.name + QLatin1Char(' ') + RoundText(ticket_.rounding.decimals, ticket_.rounding.mode, l.amount) + PaymentCodeTail(l.reference);
    return lines;
}

void TPosSettleForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // Both fields are cleared on every show; in Credit mode the discount label is cleared too.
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
    // The split's due follows the typed amount, so the remainder shrinks when the amount due is
    // lowered.
    if (split_) split_->setDue(ParseMoney(due_->text()));
    refreshTenders();
}

// The change counts what the tenders took and what is typed, as cash, together.
void TPosSettleForm::secondChanged() {
    const QString due = due_->text().trimmed();
    if (mode_ == Mode::Credit) return result_->setText(PaidPart(due, second_->text().trimmed(), ticket_.rounding));
    const QString typed = second_->text().trimmed();
    // A typed payment code counts as 0, so its digits are never read as cash toward the change.
    showChange(LooksLikePaymentCode(typed) ? 0 : ParseMoney(typed), ParseMoney(due));
}

// While the amounts fall short the box says what is still owed, not a negative change.
void TPosSettleForm::showChange(double typed, double due) {
    // Reached only in Pay mode, since secondChanged returns early for a credit and confirm calls
    // it only when paying; split_ is set then.
    const ChangeBox box = PaymentChangeBox(split_->taken(), typed, due, ticket_.rounding);
    resultCaption_->setText(box.caption);
    result_->setText(box.text);
}

void TPosSettleForm::refreshTenders() {
    if (!split_) return;
    const Rounding& r = ticket_.rounding;
    taken_->setText(RoundText(r.decimals, r.mode, split_->taken()));
    remainder_->setText(RoundText(r.decimals, r.mode, split_->remainder()));
    tenderList_->setText(tenderLines().join(QStringLiteral("\n")));
    secondChanged();
}

void TPosSettleForm::takeTender(const Tender& t) {
    // An empty refusal means the tender took the amount; on a refusal the typed text is kept and
    // selected.
    const QString refusal = split_->take(t, second_->text());
    if (!refusal.isEmpty()) {
        ShowWarningOn(this, refusal);
        second_->setFocus();
        second_->selectAll();  // the next amount typed replaces the refused one
        return;
    }
    second_->clear();
    refreshTenders();
    second_->setFocus();
}

void TPosSettleForm::keyPressEvent(QKeyEvent* e) {
    // Up reaches the amount due only when it is editable; Down always returns to second_.
    if (e->key() == Qt::Key_Up && due_->isVisible()) return due_->setFocus();
    if (e->key() == Qt::Key_Down) return second_->setFocus();
    TKVDialog::keyPressEvent(e);
}

bool TPosSettleForm::enterPressed(QWidget* field) {
    // A payment code is handled before the confirm below; in Credit mode split_ is empty, so Enter
    // in either field confirms.
    if (field == second_ && split_ && LooksLikePaymentCode(second_->text())) {
        enteredInSecond();
        return true;
    }
    if (field == due_ || field == second_) {
        confirm();
        return true;
    }
    // Other fields are left to the base dialog's Enter handling.
    return false;
}

// A payment code read by the scanner (its Enter ends it): recorded with its tender, which
// takes the remainder unless an amount of that tender waits for its code.
void TPosSettleForm::enteredInSecond() {
    const QString code = second_->text().trimmed();
    const std::optional<Tender> t = TenderForCode(tenders_, code);
    if (!t) {
        ShowWarningOn(this, QStringLiteral("不能识别的付款码:") + code);
        second_->clear();
        second_->setFocus();
        return;
    }
    const QString refusal = split_->takeCode(*t, code);
    // Whether or not the code is refused, the field is cleared and the totals redrawn.
    if (!refusal.isEmpty()) ShowWarningOn(this, refusal);
    second_->clear();
    refreshTenders();
    second_->setFocus();
}

void TPosSettleForm::confirm() {
    const QString due = due_->text().trimmed();
    // Points are asked for only when the screen set pointsFor and the ticket has a member.
    const QString points = pointsFor && !ticket_.memberId.isEmpty() ? pointsFor(due) : QString();
    const Tender cash = CashTender(tenders_);
    if (mode_ == Mode::Pay) {
        const QString typed = second_->text().trimmed();
        const ConfirmedPayment c = ConfirmPayment(boxes_, due, *split_, typed, cash, ticket_.rounding, points);
        if (!c.refusal.isEmpty()) {
            ShowWarningOn(this, c.refusal);
            second_->setFocus();
            return;
        }
        payment_ = c.payment;
        // After a successful check the split's due and the change are set to the confirmed
        // amounts, so the dialog shows the final change.
        split_->setDue(ParseMoney(due));
        showChange(ParseMoney(typed), ParseMoney(due));
    } else {
        const QString credit = second_->text().trimmed();
        const QString refusal = CreditRefusal(due, credit);
        if (!refusal.isEmpty()) {
            ShowWarningOn(this, refusal);
            second_->setFocus();
            return;
        }
        QString customer;
        // A nonzero credit needs a customer name; cancelling the customer form keeps the dialog
        // open with nothing recorded.
        if (ParseMoney(credit) != 0) {
            TPosCustomerForm form(this);
            if (RunModal(form) != QDialog::Accepted) return;
            customer = form.name();
        } else if (!AskYesNoOn(this, QStringLiteral("没有赊帐金额，是否结帐"))) {
            return;
        }
        payment_ = ConfirmCredit(boxes_, due, credit, customer, cash, ticket_.rounding, points).payment;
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
    // Asks about the receipt only when askPrint_ is set; otherwise no receipt is wanted.
    print_ = askPrint_ ? AskYesNoOn(this, QStringLiteral("是否打印小票")) : false;
    accept();
}

}  // namespace kv
