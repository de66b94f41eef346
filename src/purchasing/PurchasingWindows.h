#pragma once
// What the rest of the program makes of purchasing: its windows by factory.

class QWidget;

namespace kv {

class TKVBaseForm;

TKVBaseForm* NewStockIntoForm(QWidget* owner);    // "商品采购入库单管理"
TKVBaseForm* NewStockReturnForm(QWidget* owner);  // "商品采购退货单管理"
TKVBaseForm* NewQueryStockEndproductForm(QWidget* owner);  // "商品采购数据查询管理"

}  // namespace kv
