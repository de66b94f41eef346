#pragma once
// "商品采购数据查询窗口": the lines of stock-in and stock-return documents with their
// heads, filtered by the panel, with the purchase profit for the currency right.

#include "forms/KVAnalyzeFormUnit.h"
#include "purchasing/PurchaseQueryLogic.h"

class QComboBox;
class QLineEdit;

namespace kv {

class TQueryStockEndproductForm : public TKVAnalyzeForm {
    Q_OBJECT
public:
    explicit TQueryStockEndproductForm(QWidget* owner = nullptr);

    QLineEdit* EditGoodsName;
    QLineEdit* EditStartDate;
    QLineEdit* EditEndDate;
    QComboBox* ComboState;
    QLineEdit* EditProviderName;
    QLineEdit* EditGoodsId;
    QString Heading;  // the print heading of the last run

protected:
    void firstShow() override;
    void analyzeClick() override;
    void printClick() override;

private:
    void run();
};

}  // namespace kv
