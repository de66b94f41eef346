#pragma once
#include "controls/KVDialog.h"

class QCheckBox;
class QPushButton;

namespace kv {

// "商品采购设置选择窗口": whether purchasing leaves cost prices alone. Both buttons
// store the box; the documents read it again at once.
class TSetStockForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TSetStockForm(QWidget* parent = nullptr);
    QCheckBox* CheckBox1;
    QPushButton* ButtonOk;
    QPushButton* ButtonClose;

protected:
    bool enterPressed(QWidget*) override;

private:
    void store();
};

}  // namespace kv
