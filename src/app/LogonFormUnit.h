#pragma once
#include "app/LogonDialog.h"

namespace kv {

// "用户登陆窗口": accepted when a user has logged on.
class TLogonForm : public TLogonDialog {
    Q_OBJECT
public:
    explicit TLogonForm(QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return cancel_; }

private:
    QPushButton* cancel_;
};

}  // namespace kv
