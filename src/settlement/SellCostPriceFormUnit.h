#pragma once
// The cost price of one working line, corrected before the settlement: one number
// field; "保存" confirms, and so does Esc (the line keeps what the field shows).

#include "controls/KVDialog.h"

class QLineEdit;
class QPushButton;

namespace kv {

class TSellCostPriceForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TSellCostPriceForm(const QString& price, QWidget* parent = nullptr);
    // The typed price; "0" when the field is empty.
    QString price() const;

    QLineEdit* PriceEdit;
    QPushButton* SaveButton;

protected:
    void reject() override { accept(); }
};

}  // namespace kv
