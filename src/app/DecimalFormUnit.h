#pragma once
// "金额小数位数及进位方式设置": decimals, rounding mode and invoice tax rate of the money
// amounts per document kind. The rows come with the database; the window edits them.

#include "forms/KVDFormUnit.h"

namespace kv {

class TKVNDBGrid;
class TKVDBEdit;
class TKVDBComboBox;

class TDecimalForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TDecimalForm(QWidget* owner = nullptr);

    TKVNDBGrid* DBGrid1;
    TKVDBEdit* FormNameEdit;
    TKVDBEdit* DecimalEdit;
    TKVDBComboBox* AbandonBox;
    TKVDBEdit* TaxEdit;

protected:
    void firstShow() override;
};

// The refusal for a decimals value, empty when it may be saved (0 to 2).
QString DecimalNumberRefusal(const QString& text);

}  // namespace kv
