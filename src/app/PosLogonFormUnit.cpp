#include "app/PosLogonFormUnit.h"

namespace kv {

TPosLogonForm::TPosLogonForm(const QString& group, const QString& program, QWidget* parent) : TLogonDialog(parent) {
    setWindowTitle(QStringLiteral("操作员登陆窗口"));
    attempts.Admit = [group, program](const LogonUser& user) { return AdmitOperator(user, group, program); };
    // The input method stays as this machine set it at the program's logon.
    attempts.Apply = SetCurrentUser;
}

}  // namespace kv
