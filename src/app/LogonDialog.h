#pragma once
// What the program's logon and the front desk's operator change share: the user box
// with the active users, the password box, "确定[F3]" and the four-attempt rule.

#include "app/LogonLogic.h"
#include "controls/KVDialog.h"

class QHBoxLayout;
class QPushButton;

namespace kv {

class TKVComboBox;
class TKVEdit;

class TLogonDialog : public TKVDialog {
    Q_OBJECT
public:
    explicit TLogonDialog(QWidget* parent = nullptr);
    TKVComboBox* userBox() const { return user_; }
    TKVEdit* passwordBox() const { return password_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* e) override;
    // The row of buttons, for a window that adds its own.
    QHBoxLayout* buttonRow() const { return buttons_; }
    LogonAttempts attempts;

private:
    void confirm();
    TKVComboBox* user_;
    TKVEdit* password_;
    QPushButton* ok_;
    QHBoxLayout* buttons_;
};

}  // namespace kv
