#pragma once
// What the rest of the program makes of purchasing: its windows by factory.

class QWidget;

namespace kv {

class TKVBaseForm;

TKVBaseForm* NewStockIntoForm(QWidget* owner);    // "商品采购入库单管理"
TKVBaseForm* NewStockReturnForm(QWidget* owner);  // "商品采购退货单管理"
TKVBaseForm* NewQueryStockEndproductForm(QWidget* owner);  // "商品采购数据查询管理"
TKVBaseForm* NewProviderForm(QWidget* owner);           // "厂商资料录入编辑"
TKVBaseForm* NewProviderRegionForm(QWidget* owner);     // "厂商区域资料录入编辑"
TKVBaseForm* NewStockPlanMoneyForm(QWidget* owner);     // "商品采购应收应付帐款管理"
TKVBaseForm* NewStockPayMoneyForm(QWidget* owner);      // "商品采购收付款单管理"
// Gives the goods window its "商品入出库明细资料" button's window.
void InstallGoodsMovementWindow();

}  // namespace kv
