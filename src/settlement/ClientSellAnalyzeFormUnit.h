#pragma once
// Every member's settled sales and returns in a period, ranked, with the selection
// window of its period and order.

#include "forms/AnalyzeSelectFormUnit.h"
#include "forms/KVAnalyzeFormUnit.h"

class QRadioButton;

namespace kv {

class TSelectClientSumAnalyzeForm : public TKVAnalyzeSelectForm {
    Q_OBJECT
public:
    explicit TSelectClientSumAnalyzeForm(QWidget* parent = nullptr);
    QRadioButton* BySales;    // "按销售金额排序"
    QRadioButton* ByReturns;  // "按退货金额排序"

protected:
    bool checkChoices() override;
};

class TKVClientSellAnalyzeForm : public TKVAnalyzeForm {
    Q_OBJECT
public:
    explicit TKVClientSellAnalyzeForm(QWidget* owner = nullptr);
    TSelectClientSumAnalyzeForm* Select;
    void statistic() override;

protected:
    void printClick() override;
};

}  // namespace kv
