#pragma once
// "状态选择窗口": the status a member card is given by the status command.

#include "controls/KVDialog.h"

#include <optional>

class QComboBox;
class QPushButton;

namespace kv {

class TClientStatusForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TClientStatusForm(QWidget* parent = nullptr);
    QString chosen() const;
    QComboBox* statusBox() const { return status_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }

private:
    void confirm();
    QComboBox* status_;
    QPushButton* ok_;
    QPushButton* close_;
};

// The status chosen with "确定"; nothing after "关闭".
std::optional<QString> ChooseCardStatus(QWidget* parent = nullptr);

}  // namespace kv
