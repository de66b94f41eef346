#include "purchasing/PurchasingWindows.h"

#include "controls/ModalRunner.h"
#include "goods/EndProductFormUnit.h"
#include "purchasing/QueryStockEndproductFormUnit.h"
#include "purchasing/ShowIntoOutEndproductFindFormUnit.h"
#include "purchasing/StockBillFormUnit.h"

namespace kv {

TKVBaseForm* NewStockIntoForm(QWidget* owner) { return new TStockIntoForm(owner); }
TKVBaseForm* NewStockReturnForm(QWidget* owner) { return new TStockReturnForm(owner); }
TKVBaseForm* NewQueryStockEndproductForm(QWidget* owner) { return new TQueryStockEndproductForm(owner); }

void InstallGoodsMovementWindow() {
    TEndProductForm::MovementWindow() = [](const QString& code, const QString& name, QWidget* owner) {
        TShowIntoOutEndproductFindForm form(code, name, owner);
        RunModal(form);
    };
}

}  // namespace kv
