#pragma once
// The goods window's two small dialogs: the stock reminder settings and the label count.

#include "controls/KVDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kv {

// "商品库存提醒设置窗口": the two start-up reminders, stored on "确定".
class TSetEndproductMaxMinNumberForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TSetEndproductMaxMinNumberForm(QWidget* parent = nullptr);
    QCheckBox* minimumBox;
    QCheckBox* maximumBox;
    QPushButton* okButton;
    QPushButton* closeButton;

private:
    void confirm();
};

// "条码打印数量输入窗口": how many labels, 1 to 3 digits.
class TSelectNumberForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TSelectNumberForm(QWidget* parent = nullptr);
    QLineEdit* countEdit;
    QPushButton* okButton;
    QPushButton* closeButton;
    int count() const;

private:
    void confirm();
};

// The label count chosen with OK; 0 when the window was closed.
int AskLabelCount(QWidget* parent = nullptr);

}  // namespace kv
