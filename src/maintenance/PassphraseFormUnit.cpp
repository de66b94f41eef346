/*
 * Gets the key for an encrypted backup archive. AskArchiveKey either lets the user pick a key file
 * or runs TPassphraseForm modally, and that form's confirm accepts only a non-empty passphrase. A
 * cancel at either step returns an empty ArchiveKey ({}), which RunRestore checks with isSet
 * before going on.
 */
#include "maintenance/PassphraseFormUnit.h"

#include "controls/Colors.h"
#include "controls/FileChooser.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TPassphraseForm::TPassphraseForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("备份文件口令输入窗口"));
    box_ = new TKVEdit(this);
    box_->setPasswordMode();
    box_->setColor(ColorFromBgr(AppEditColor));
    box_->ColorOnFocus = ColorFromBgr(AppFocusColor);
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    close_ = new QPushButton(QStringLiteral("取消[F4]"), this);
    // F3 and F4 click the same buttons, so they also go through confirm and reject.
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F4, close_);
    connect(ok_, &QPushButton::clicked, this, &TPassphraseForm::confirm);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("备份文件的口令"), this));
    row->addWidget(box_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("这个备份文件是加密的,请输入备份时设置的口令"), this));
    layout->addLayout(row);
    layout->addLayout(buttons);
    setTabOrder(box_, ok_);
    setTabOrder(ok_, close_);
    setMinimumWidth(360);
}

QString TPassphraseForm::passphrase() const { return box_->text(); }

void TPassphraseForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // Focus is put in the box after the base show, each time the dialog appears.
    box_->setFocus();
}

// Enter in the box confirms: there is nothing else to fill in.
bool TPassphraseForm::enterPressed(QWidget* field) {
    // For any other field, false is returned and Enter is not used here.
    if (field != box_) return false;
    confirm();
    return true;
}

void TPassphraseForm::confirm() {
    // An empty passphrase keeps the dialog open with the focus back in the box.
    if (box_->text().isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须输入口令"));
        box_->setFocus();
        return;
    }
    accept();
}

ArchiveKey AskArchiveKey(ArchiveKey::Kind kind, QWidget* owner) {
    if (kind == ArchiveKey::Kind::KeyFile) {
        ShowWarningOn(owner, QStringLiteral("这个备份文件是用密钥文件加密的,请选择它的密钥文件"));
        const QString file = ChooseOpenFile({}, {}, owner);
        if (file.isEmpty()) return {};
        QString error;
        ArchiveKey key = KeyFromFile(file, &error);
        // A reading error is only shown; the key is returned as KeyFromFile made it, and the
        // caller decides by isSet.
        if (!error.isEmpty()) ShowWarningOn(owner, error);
        return key;
    }
    TPassphraseForm form(owner);
    // Closing or cancelling the dialog returns an empty key.
    if (RunModal(form) != QDialog::Accepted) return {};
    return PassphraseKey(form.passphrase());
}

}  // namespace kv
