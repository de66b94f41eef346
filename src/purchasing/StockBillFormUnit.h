#pragma once
// The stock-in ("商品采购入库单") and stock-return ("商品采购退货单") windows: one
// document window over KV_STOCK_MASTER_TABLE / KV_STOCK_DETAIL_TABLE, told apart by kind.

#include "forms/KVBillFormUnit.h"
#include "purchasing/StockBillLogic.h"

class QPushButton;

namespace kv {

class TKVDBComboEdit;
class TKVDBEdit;
class FieldPanel;

class TStockBillForm : public TKVBillForm {
    Q_OBJECT
public:
    TStockBillForm(StockBillKind kind, QWidget* owner);

    StockBillKind kind() const { return kind_; }
    const StockColumns& columns() const { return StockColumnsOf(kind_); }

    TKVDBEdit* EditBillId;
    TKVDBEdit* EditProviderId;
    TKVDBEdit* EditProviderName;
    TKVDBEdit* EditBillDate;
    TKVDBComboEdit* EditEmployee;
    QPushButton* ButtonCostPrice;  // the line's cost price window
    TKVDBEdit* EditGoodsId;
    TKVDBEdit* EditGoodsName;
    TKVDBEdit* EditPrice;
    TKVDBEdit* EditNumber;
    TKVDBEdit* EditMoney;
    TKVDBEdit* EditTax;
    TKVDBEdit* EditDetail;
    TKVDBEdit* EditHeadTax;
    TKVDBEdit* EditHeadShould;
    // The payments (receipts of a return) page.
    QWidget* SheetMoney;
    TKVQuery QyMoney;
    TKVDataSource* DSMoney;
    TKVNDBGrid* DBGrid3;
    TKVDBEdit* EditPayMoney;
    bool onMoneyPage() const { return PageControl1->currentWidget() == SheetMoney; }

    // Fills the current line from a goods row (every column by name) and moves to the price.
    void takeGoods(const QVariantHash& goods);
    // Looks the typed code or name up: one match is taken, several or none are offered.
    void lookUpGoods(bool byName);

protected:
    void firstShow() override;
    void checkClick() override;
    void deleteClick() override;
    void saveClick() override;
    void setClick() override;
    void buttonsRefreshed() override;
    void pageChanged() override;
    void printClick() override;

private:
    void lineTyped(const QString& field);
    void headTyped(bool tax);
    void recomputeTotals();
    void buildMoneyPage();
    void colourGrids();
    void verifyMoneyRow();
    void lookUpProvider(bool byCode);
    void showCostPrice();

    StockBillKind kind_;
    bool keepCostPrice_ = false;
    QString previousEmployee_;
    Rounding rounding_;
};

class TStockIntoForm : public TStockBillForm {
    Q_OBJECT
public:
    explicit TStockIntoForm(QWidget* owner = nullptr) : TStockBillForm(StockBillKind::Into, owner) {}
};

class TStockReturnForm : public TStockBillForm {
    Q_OBJECT
public:
    explicit TStockReturnForm(QWidget* owner = nullptr) : TStockBillForm(StockBillKind::Return, owner) {}
};

}  // namespace kv
