#pragma once
// The two browse windows of the payables: every account ("商品采购应收应付帐款管理窗口")
// and every money row ("商品采购收付款单管理窗口"), each opened on a sort choice and a find.

#include "forms/KVDFormUnit.h"

namespace kv {

class TFindFormDialog;
class TKVDBComboEdit;
class TKVNDBGrid;

class TStockPlanMoneyForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TStockPlanMoneyForm(QWidget* owner = nullptr);
    TKVNDBGrid* grid;
    TKVDBComboEdit* paidEdit;      // "已付金额": the payment pop-up
    TKVDBComboEdit* receivedEdit;  // "已收金额": the receipt pop-up
    TKVDBComboEdit* providerEdit;
    TKVDBComboEdit* billTypeEdit;
    const QString& order() const { return order_; }

protected:
    void firstShow() override;
    void deleteClick() override;
    void findClick() override;
    void checkClick() override;
    void printClick() override;

private:
    void askOrder();
    void runFind();
    void moneyButton(bool payable);
    void followRow();
    TFindFormDialog* findDialog_;
    QString order_;
};

class TStockPayMoneyForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TStockPayMoneyForm(QWidget* owner = nullptr);
    TKVNDBGrid* grid;
    TKVDBComboEdit* providerEdit;
    TKVDBComboEdit* moneyNameEdit;
    const QString& order() const { return order_; }

protected:
    void firstShow() override;
    void deleteClick() override;
    void findClick() override;
    void checkClick() override;
    void printClick() override;

private:
    void askOrder();
    void runFind();
    void followRow();
    TFindFormDialog* findDialog_;
    QString order_;
};

}  // namespace kv
