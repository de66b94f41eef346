#include "purchasing/PurchasingWindows.h"

#include "purchasing/QueryStockEndproductFormUnit.h"
#include "purchasing/StockBillFormUnit.h"

namespace kv {

TKVBaseForm* NewStockIntoForm(QWidget* owner) { return new TStockIntoForm(owner); }
TKVBaseForm* NewStockReturnForm(QWidget* owner) { return new TStockReturnForm(owner); }
TKVBaseForm* NewQueryStockEndproductForm(QWidget* owner) { return new TQueryStockEndproductForm(owner); }

}  // namespace kv
