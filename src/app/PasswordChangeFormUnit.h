/*
 * Declares the password-change dialog, whose accessors hand out the edits and buttons its
 * constructor creates.
 */
#pragma once
#include "controls/KVDialog.h"

class QPushButton;

namespace kv {

class TKVEdit;

// "用户口令修改窗口": the logged-on user changes their password.
class TPasswordChangeForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TPasswordChangeForm(QWidget* parent = nullptr);
    TKVEdit* oldBox() const { return old_; }
    TKVEdit* newBox() const { return new_; }
    TKVEdit* confirmBox() const { return confirm_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void confirm();
    void closeClick();
    // Set once in the constructor's loop and owned by the dialog as Qt children.
    TKVEdit* old_;
    TKVEdit* new_;
    TKVEdit* confirm_;
    QPushButton* ok_;
    QPushButton* close_;
};

}  // namespace kv
