/*
 * Lays out the password-change dialog and passes the three texts to ChangePassword. The
 * constructor builds three identical password edits, binds F3 and F4 to the buttons and fixes the
 * tab order. confirm() accepts on success or moves focus to the box the result names. Both ways
 * out clear the new and confirmation boxes.
 */
#include "app/PasswordChangeFormUnit.h"

#include "app/PasswordChangeLogic.h"
#include "data/PasswordHash.h"
#include "controls/Colors.h"
#include "controls/CommandGuard.h"
#include "controls/KVEdit.h"
#include "data/AppValues.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Passwords are kept as hashes: the limit is in characters, not the column's width.
constexpr int kPasswordChars = kPasswordMaxChars;
}

TPasswordChangeForm::TPasswordChangeForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("用户口令修改窗口"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Each pair holds the address of a member pointer, so *box = e fills old_, new_ and confirm_
    // in rows 0, 1 and 2.
    for (auto [box, label] : {std::pair{&old_, "老口令"}, std::pair{&new_, "新口令"}, std::pair{&confirm_, "确认新口令"}}) {
        auto* e = new TKVEdit(this);
        e->setPasswordMode();
        e->setMaxLength(kPasswordChars);
        e->setColor(ColorFromBgr(AppEditColor));
        e->ColorOnFocus = ColorFromBgr(AppFocusColor);
        e->setMinimumWidth(180);
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        grid->addWidget(e, row++, 1);
        *box = e;
    }
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F4]"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F4, close_);
    ok_->setAutoDefault(true);  // Enter on the focused button presses it
    connect(ok_, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { confirm(); }); });
    connect(close_, &QPushButton::clicked, this, &TPasswordChangeForm::closeClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setTabOrder(old_, new_);
    setTabOrder(new_, confirm_);
    setTabOrder(confirm_, ok_);
    setTabOrder(ok_, close_);
}

// Focus is set after the base show, so every opening starts in the old-password box.
void TPasswordChangeForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    old_->setFocus();
}

bool TPasswordChangeForm::event(QEvent* e) {
    // The help context is set on every activation, not only the first, so coming back to this
    // dialog restores it.
    if (e->type() == QEvent::WindowActivate) AppHelpContext = 28;
    return TKVDialog::event(e);
}

void TPasswordChangeForm::confirm() {
    const PasswordChangeResult r = ChangePassword(AppUserId, old_->text(), new_->text(), confirm_->text());
    if (r.changed) {
        new_->clear();
        confirm_->clear();
        return accept();
    }
    // On refusal the dialog stays open and no box is cleared; only the focus moves.
    switch (r.focus) {
    case PasswordBox::Old: old_->setFocus(); break;
    case PasswordBox::New: new_->setFocus(); break;
    case PasswordBox::Confirm: confirm_->setFocus(); break;
    }
}

void TPasswordChangeForm::closeClick() {
    new_->clear();
    confirm_->clear();
    reject();
}

}  // namespace kv
