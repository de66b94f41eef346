#pragma once
#include "app/LogonDialog.h"

namespace kv {

// "操作员登陆窗口": the operator change of the sales window. Accepted when a user who
// may work that window logged on in place of the previous one; otherwise the previous
// user stays logged on. Only "确定[F3]": closing the window is the way out.
class TPosLogonForm : public TLogonDialog {
    Q_OBJECT
public:
    // The sales window's own group and program name: the new operator needs their add right.
    TPosLogonForm(const QString& group, const QString& program, QWidget* parent = nullptr);
};

}  // namespace kv
