/*
 * Builds the logon dialog that the program's logon and the operator change share. A user box holds
 * the active user names with none chosen, above a password box and an OK button bound to F3, in a
 * grid. Under them is a button row that derived windows extend. confirm passes both texts to the
 * protected LogonAttempts member and turns its outcome into accepting, refocusing, staying open or
 * rejecting.
 */
#include "app/LogonDialog.h"

#include "controls/Colors.h"
#include "controls/CommandGuard.h"
#include "controls/KVEdit.h"
#include "data/AppValues.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

TLogonDialog::TLogonDialog(QWidget* parent) : TKVDialog(parent) {
    user_ = new TKVComboBox(this);
    password_ = new TKVEdit(this);
    password_->setPasswordMode();
    // Both boxes are reached through their FocusColouring base, so one loop sets the same focus
    // colour on each.
    for (FocusColouring* c : {static_cast<FocusColouring*>(user_), static_cast<FocusColouring*>(password_)})
        c->ColorOnFocus = ColorFromBgr(AppFocusColor);
    user_->setColor(ColorFromBgr(AppEditColor));
    password_->setColor(ColorFromBgr(AppEditColor));
    user_->addItems(ActiveUserNames());
    // Index -1 leaves the box empty, so the user must choose or type a name rather than accept the
    // first one.
    user_->setCurrentIndex(-1);
    user_->setMinimumWidth(200);

    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    bindKey(Qt::Key_F3, ok_);
    connect(ok_, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { confirm(); }); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户名称"), this), 0, 0);
    grid->addWidget(user_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("用户口令"), this), 1, 0);
    grid->addWidget(password_, 1, 1);
    // The row is kept in a member so that buttonRow can give derived windows a place for their own
    // buttons after OK.
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    buttons_->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons_);
    // The tab order runs user, password, OK. A derived window appends its buttons after OK.
    setTabOrder(user_, password_);
    setTabOrder(password_, ok_);
}

void TLogonDialog::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // This runs after the base class's show handling, so every showing starts at the user box.
    user_->setFocus();
}

void TLogonDialog::confirm() {
    // LoggedOn accepts. TryAgain puts focus back on the user box. NotAdmitted leaves everything as
    // it is, because the Admit check has already said why. Refused, on the fourth failure, rejects
    // the dialog.
    switch (attempts.attempt(user_->currentText(), password_->text())) {
    case LogonAttempts::Outcome::LoggedOn: accept(); break;
    case LogonAttempts::Outcome::TryAgain: user_->setFocus(); break;
    case LogonAttempts::Outcome::NotAdmitted: break;
    case LogonAttempts::Outcome::Refused: reject(); break;
    }
}

}  // namespace kv
