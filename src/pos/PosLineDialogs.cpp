/*
 * Builds the sales screen's small modal dialogs on TKVDialog: a value change, a line discount, a
 * credit customer's name and a member card look-up. Enter reaches each dialog through
 * enterPressed, while F3 and F12 are bound to its confirm and close buttons. Callers read the
 * result through the accessors after the dialog is accepted. The discount dialog keeps its two
 * boxes and the discount label consistent through DiscountFromPercent and DiscountFromReal, and
 * the member dialog sets clientId only when the look-up succeeds.
 */
#include "pos/PosLineDialogs.h"

#include "controls/Colors.h"
#include "controls/KVEdit.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "members/MemberLogic.h"
#include "pos/PosTicketLogic.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {
namespace {

// A float edit of at most 12 characters in the application's edit colours, shared by the change
// and discount dialogs.
TKVEdit* numberEdit(QWidget* parent, const QString& text) {
    auto* e = new TKVEdit(parent);
    e->EditType = TEditTypes::etFloat;
    e->setMaxLength(12);
    e->setText(text);
    e->setColor(ColorFromBgr(AppEditColor));
    e->ColorOnFocus = ColorFromBgr(AppFocusColor);
    e->setMinimumWidth(140);
    return e;
}

// "确定[F3]" and "关闭[F12]" under the fields.
QHBoxLayout* buttons(TKVDialog* d, const std::function<void()>& confirm) {
    auto* ok = new QPushButton(QStringLiteral("确定[F3]"), d);
    auto* close = new QPushButton(QStringLiteral("关闭[F12]"), d);
    d->bindKey(Qt::Key_F3, ok);
    d->bindKey(Qt::Key_F12, close);
    // Each dialog passes its own confirm step, so the customer dialog can check the name before it
    // accepts; close always rejects.
    QObject::connect(ok, &QPushButton::clicked, d, confirm);
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(close);
    return row;
}

}  // namespace

TPosChangeForm::TPosChangeForm(const QString& caption, const QString& beforeLabel, const QString& afterLabel,
                               const QString& value, QWidget* parent)
    : TKVDialog(parent) {
    setWindowTitle(caption);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(beforeLabel, this), 0, 0);
    // The old value stays on the label while the edit starts with the same text.
    grid->addWidget(new QLabel(value, this), 0, 1);
    grid->addWidget(new QLabel(afterLabel, this), 1, 0);
    edit_ = numberEdit(this, value);
    grid->addWidget(edit_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons(this, [this] { accept(); }));
}

QString TPosChangeForm::value() const { return edit_->text().trimmed(); }

// Enter accepts at once from any field, with no check of the value.
bool TPosChangeForm::enterPressed(QWidget*) {
    accept();
    return true;
}

void TPosChangeForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // Focus and selection are set after the base showEvent, so the first key typed replaces the
    // value.
    edit_->setFocus();
    edit_->selectAll();
}

TPosDiscountForm::TPosDiscountForm(double money, const QString& percent, const QString& realMoney, const Rounding& r,
                                   QWidget* parent)
    : TKVDialog(parent), money_(money), rounding_(r) {
    setWindowTitle(QStringLiteral("商品优惠金额输入窗口"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("商品金额"), this), 0, 0);
    grid->addWidget(new QLabel(RoundText(r.decimals, r.mode, money), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("扣率"), this), 1, 0);
    percent_ = numberEdit(this, percent);
    grid->addWidget(percent_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("折扣金额"), this), 2, 0);
    // The starting discount is the line money less the starting real money: money 100 and real
    // money "85" show 15, rounded by r.
    kickback_ = new QLabel(RoundText(r.decimals, r.mode, money - ParseMoney(realMoney)), this);
    grid->addWidget(kickback_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("应付金额"), this), 3, 0);
    real_ = numberEdit(this, realMoney);
    grid->addWidget(real_, 3, 1);
    // Each box computes the others only while the cashier types in it.
    connect(percent_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only for the cashier's typing, so setText here does not start the other
        // box's handler and the two cannot feed each other.
        const LineDiscount d = DiscountFromPercent(money_, text, rounding_);
        real_->setText(d.realMoney);
        kickback_->setText(d.kickback);
    });
    connect(real_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const LineDiscount d = DiscountFromReal(money_, text, rounding_);
        percent_->setText(d.percent);
        kickback_->setText(d.kickback);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons(this, [this] { accept(); }));
}

QString TPosDiscountForm::percent() const { return percent_->text().trimmed(); }
// The label text as last computed, returned untrimmed.
QString TPosDiscountForm::kickback() const { return kickback_->text(); }
QString TPosDiscountForm::realMoney() const { return real_->text().trimmed(); }

bool TPosDiscountForm::enterPressed(QWidget* field) {
    // Enter in the real money box accepts; Enter anywhere else moves on to that box.
    if (field == real_) {
        accept();
        return true;
    }
    real_->setFocus();
    return true;
}

void TPosDiscountForm::keyPressEvent(QKeyEvent* e) {
    // Up and Down move between the two boxes; every other key goes to the base dialog.
    if (e->key() == Qt::Key_Up) return percent_->setFocus();
    if (e->key() == Qt::Key_Down) return real_->setFocus();
    TKVDialog::keyPressEvent(e);
}

void TPosDiscountForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // Focus starts on the real money box, not on the percent box.
    real_->setFocus();
    real_->selectAll();
}

TPosCustomerForm::TPosCustomerForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("客户名称输入窗口"));
    edit_ = new TKVEdit(this);
    // The name is limited in bytes through setMaxBytes, where the other edits limit characters.
    edit_->setMaxBytes(20);
    edit_->setMinimumWidth(200);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("客户名称"), this));
    row->addWidget(edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons(this, [this] { confirm(); }));
}

QString TPosCustomerForm::name() const { return edit_->text().trimmed(); }

void TPosCustomerForm::confirm() {
    // A blank name warns and keeps the dialog open with focus back on the edit.
    if (name().isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须输入赊帐客户的名称"));
        edit_->setFocus();
        return;
    }
    accept();
}

bool TPosCustomerForm::enterPressed(QWidget*) {
    confirm();
    return true;
}

TPosMemberCardForm::TPosMemberCardForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("会员卡号或名称输入窗口"));
    edit_ = new TKVEdit(this);
    edit_->setMaxLength(20);
    edit_->setMinimumWidth(220);
    // A card reader types its track framing around the number.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString clean = CleanCardNumber(text);
        // setText fires textChanged again; the compare stops the repeat once the text stays the
        // same.
        if (clean != text) edit_->setText(clean);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("会员卡号"), this));
    row->addWidget(edit_);
    auto* ok = new QPushButton(QStringLiteral("确定F3"), this);
    auto* close = new QPushButton(QStringLiteral("关闭F12"), this);
    bindKey(Qt::Key_F3, ok);
    bindKey(Qt::Key_F12, close);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

bool TPosMemberCardForm::enterPressed(QWidget*) {
    confirm();
    return true;
}

void TPosMemberCardForm::confirm() {
    const QString text = edit_->text().trimmed();
    // An empty text warns and leaves the dialog open.
    if (text.isEmpty()) return ShowWarningOn(this, QStringLiteral("必须输入会员卡号"));
    // The text is matched against both the member id and the member name.
    auto q = OpenSqlQuery(QString::fromUtf8(kDatabaseName),
                          QStringLiteral("SELECT STATUS,CLIENT_ID,CLIENT_NAME,SUM_INTEGRAL,CLIENT_BIRTHDAY FROM KV_CLIENT_TABLE WHERE (CLIENT_ID = ") +
                              Quoted(text) + QStringLiteral(") OR  (CLIENT_NAME = ") + Quoted(text) + QStringLiteral(")"));
    if (q->isEmpty()) return ShowWarningOn(this, QStringLiteral("会员资料里没有该卡号或该名称的会员记录"));
    // A void card is refused even though the member was found.
    if (q->fieldByName(QStringLiteral("STATUS")).asString() == QString::fromUtf8(kCardVoid))
        return ShowWarningOn(this, QStringLiteral("该会员卡号已报废，不能再使用"));
    // The id is stored before the reminder, so it is set whenever the dialog accepts.
    clientId_ = q->fieldByName(QStringLiteral("CLIENT_ID")).asString();
    if (BirthdayReminderOn) {
        // Today's date is refreshed before the birthday check so that the reminder uses the
        // current day.
        LoadToday();
        const QString reminder =
            BirthdayReminderText(q->fieldByName(QStringLiteral("CLIENT_BIRTHDAY")).asString(), AppToday, BirthdayAdvanceDays);
        // The reminder shows only when BirthdayReminderText returns text; the dialog accepts
        // either way.
        if (!reminder.isEmpty()) ShowInformation(reminder);
    }
    accept();
}

}  // namespace kv
