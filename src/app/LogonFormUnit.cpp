/*
 * The program's logon window. It adds a cancel button bound to F4 that rejects the dialog, placed
 * after OK in the button row and in the tab order.
 */
#include "app/LogonFormUnit.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kv {

TLogonForm::TLogonForm(QWidget* parent) : TLogonDialog(parent) {
    setWindowTitle(QStringLiteral("用户登陆窗口"));
    cancel_ = new QPushButton(QStringLiteral("取消[F4]"), this);
    bindKey(Qt::Key_F4, cancel_);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttonRow()->addWidget(cancel_);
    setTabOrder(okButton(), cancel_);
}

}  // namespace kv
