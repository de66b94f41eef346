#pragma once
// "商品成本价格输入、编辑、显示窗口": a stock line's cost price, editable while the
// line is being edited and shown read-only otherwise.

#include "controls/KVDialog.h"

class QLineEdit;

namespace kv {

class TCostPriceForm : public TKVDialog {
    Q_OBJECT
public:
    TCostPriceForm(const QString& costPrice, bool editable, QWidget* parent = nullptr);
    QLineEdit* EditCost;  // "库存成本价格"
    // The price confirmed with OK; empty when the field was cleared.
    QString costPrice() const;

protected:
    bool enterPressed(QWidget* field) override;
};

}  // namespace kv
