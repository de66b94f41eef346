/*
 * Gives the rest of the program its purchasing windows through factories, each building a new form
 * with the given owner. It also puts a modal movement list into the slot that
 * TEndProductForm::MovementWindow() returns, so the goods window's movement button gets this list
 * only once InstallGoodsMovementWindow has run.
 */
#include "purchasing/PurchasingWindows.h"

#include "controls/ModalRunner.h"
#include "goods/EndProductFormUnit.h"
#include "purchasing/PayablesFormsUnit.h"
#include "purchasing/ProviderFormUnit.h"
#include "purchasing/ProviderRegionFormUnit.h"
#include "purchasing/QueryStockEndproductFormUnit.h"
#include "purchasing/ShowIntoOutEndproductFindFormUnit.h"
#include "purchasing/StockBillFormUnit.h"

namespace kv {

TKVBaseForm* NewStockIntoForm(QWidget* owner) { return new TStockIntoForm(owner); }
TKVBaseForm* NewStockReturnForm(QWidget* owner) { return new TStockReturnForm(owner); }
TKVBaseForm* NewQueryStockEndproductForm(QWidget* owner) { return new TQueryStockEndproductForm(owner); }
TKVBaseForm* NewProviderForm(QWidget* owner) { return new TProviderForm(owner); }
TKVBaseForm* NewProviderRegionForm(QWidget* owner) { return new TProviderRegionForm(owner); }
TKVBaseForm* NewStockPlanMoneyForm(QWidget* owner) { return new TStockPlanMoneyForm(owner); }
TKVBaseForm* NewStockPayMoneyForm(QWidget* owner) { return new TStockPayMoneyForm(owner); }

void InstallGoodsMovementWindow() {
    // The stored callback builds the list on the stack and runs it modally, so each press gets a
    // fresh window for the code and name passed in. An owner that is not a TKVBaseForm leaves
    // WithholdPrint as the list sets it.
    TEndProductForm::MovementWindow() = [](const QString& code, const QString& name, QWidget* owner) {
        TShowIntoOutEndproductFindForm form(code, name, owner);
        // It prints under the goods window's print right.
        if (const auto* goods = qobject_cast<const TKVBaseForm*>(owner)) form.WithholdPrint = !goods->FormRights.print();
        RunModal(form);
    };
}

}  // namespace kv
