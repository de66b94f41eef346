#pragma once
// The stock-in ("商品采购入库单") and stock-return ("商品采购退货单") windows: one
// document window over KV_STOCK_MASTER_TABLE / KV_STOCK_DETAIL_TABLE, told apart by kind.

#include "forms/KVBillFormUnit.h"
#include "purchasing/StockBillLogic.h"

class QPushButton;

namespace kv {

class TKVDBComboEdit;
class TKVDBEdit;
class TSelectProviderRegionForm;
class FieldPanel;

class TStockBillForm : public TKVBillForm {
    Q_OBJECT
public:
    TStockBillForm(StockBillKind kind, QWidget* owner);

    StockBillKind kind() const { return kind_; }
    const StockColumns& columns() const { return StockColumnsOf(kind_); }

    TKVDBEdit* EditBillId;
    TKVDBEdit* EditProviderId;
    TKVDBComboEdit* EditProviderName;
    TKVDBEdit* EditBillDate;
    TKVDBComboEdit* EditEmployee;
    QPushButton* ButtonCostPrice;  // the line's cost price window
    TKVDBEdit* EditGoodsId;
    TKVDBComboEdit* EditGoodsName;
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
    TKVDBComboEdit* EditMoneyName;  // picked from the account names
    TKVDBComboEdit* EditPayMode;    // picked from the pay modes
    bool onMoneyPage() const { return PageControl1->currentWidget() == SheetMoney; }

    // Fills the current line from a goods row (every column by name) and moves to the price.
    void takeGoods(const QVariantHash& goods);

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
    // Enter in the code or name fields: the typed text looked up (handled keeps the focus).
    void lookUpGoods(bool byName, bool& handled);
    void pickGoods(const QString& typedName);
    void lookUpProvider(bool byName, bool& handled);
    void pickProvider(const QString& sql);
    void takeProvider(const QString& id, const QString& name, const QString& region);
    void showCostPrice();
    std::optional<TFindPick> findPick(const TFieldsData& field);

    StockBillKind kind_;
    bool keepCostPrice_ = false;
    QString previousEmployee_;
    TSelectProviderRegionForm* regionPicker_ = nullptr;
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
