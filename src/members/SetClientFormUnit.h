#pragma once
// "会员生日提醒设置窗口": whether the start-up counts today's member birthdays.

#include "controls/KVDialog.h"

class QCheckBox;
class QPushButton;

namespace kv {

class TSetClientForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TSetClientForm(QWidget* parent = nullptr);
    QCheckBox* reminder() const { return reminder_; }
    QPushButton* okButton() const { return ok_; }

private:
    QCheckBox* reminder_;
    QPushButton* ok_;
};

}  // namespace kv
