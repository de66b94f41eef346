/*
 * Registers every business window of the build under the name the menu table uses, in three
 * tables: windows made as non-modal forms, commands run as modal dialogs, and record windows run
 * modally on one record's columns. The single catalog fills itself in its constructor the first
 * time instance() is called. Callers then look a name up and get an empty function when this build
 * lacks it. The constructor also hooks the report pages' record-window callback to the record
 * table, so a report opens a record window only by name.
 */
#include "app/WindowCatalog.h"

#include "app/DecimalFormUnit.h"
#include "app/PasswordChangeFormUnit.h"
#include "app/PosLogonFormUnit.h"
#include "app/SetAutoIDFormUnit.h"
#include "app/TillAuditFormUnit.h"
#include "app/UserFormUnit.h"
#include "controls/ModalRunner.h"
#include "pos/SellPosFormUnit.h"
#include "pos/TenderFormUnit.h"
#include "members/MemberWindows.h"
#include "maintenance/MaintenanceWindows.h"
#include "goods/GoodsWindows.h"
#include "organisation/OrganisationWindows.h"
#include "reports/ReportFormsUnit.h"
#include "reports/ShopChartsFormUnit.h"
#include "goods/PriceChangeFormUnit.h"
#include "goods/StockTakeFormUnit.h"
#include "purchasing/AgedPayablesFormUnit.h"
#include "purchasing/OrderSuggestFormUnit.h"
#include "purchasing/PayablesPopupsUnit.h"
#include "purchasing/PurchasingWindows.h"
#include "purchasing/SelectStockBillFormUnit.h"
#include "settlement/SettlementWindows.h"
#include "app/MainFormUnit.h"
#include "app/KVMainUnit.h"

namespace kv {

// Constructed on the first call, so every registration below is done before the first lookup
// returns; the same object serves the whole program.
WindowCatalog& WindowCatalog::instance() {
    static WindowCatalog catalog;
    return catalog;
}

// Every window of this build, by the names the menu table uses.
WindowCatalog::WindowCatalog() {
    // Each add call keeps the latest function under a name, because QHash::insert replaces an
    // earlier entry with the same name.
    addWindow(QStringLiteral("DecimalForm"), [](QWidget* owner) { return new TDecimalForm(owner); });
    addWindow(QStringLiteral("UserForm"), [](QWidget* owner) { return new TUserForm(owner); });
    addWindow(QStringLiteral("TillAuditForm"), NewTillAuditForm);
    addWindow(QStringLiteral("TenderForm"), NewTenderForm);
    addWindow(QStringLiteral("SellPosForm"), [](QWidget* owner) {
        auto* form = new TSellPosForm(owner);
        // The sales screen asks this when the cashier changes: it runs a modal logon and answers
        // true only when the logon ends accepted.
        form->ChangeCashier = [](QWidget* parent) {
            TPosLogonForm logon(QStringLiteral("商品销售管理"), QStringLiteral("商品销售管理"), parent);
            return RunModal(logon) == QDialog::Accepted;
        };
        return form;
    });
    addWindow(QStringLiteral("SumPOSForm"), [](QWidget* owner) {
        // The settlement asks the main window whether the sales screen is open.
        QPointer<TMainForm> main = qobject_cast<TMainForm*>(owner);
        // The main window is held through QPointer. Once it is gone, or when owner is no TMainForm
        // and the cast gives null, the check answers false instead of touching a dead object.
        return NewSumPOSForm(owner, [main] {
            // Open means the main window has a record for SellPosForm that still holds a window;
            // no main window, no record or no window all count as closed.
            const TKVMain::Record* r = main && main->KVMain() ? main->KVMain()->recordOf(QStringLiteral("SellPosForm")) : nullptr;
            return r && r->window;
        });
    });
    addWindow(QStringLiteral("POSQueryForm"), NewPOSQueryForm);
    addWindow(QStringLiteral("SumPOSQueryForm"), NewSumPOSQueryForm);
    addWindow(QStringLiteral("ClientSellQueryForm"), NewClientSellQueryForm);
    addWindow(QStringLiteral("ClientEndproductQueryForm"), NewClientEndproductQueryForm);
    addWindow(QStringLiteral("KVClientSellAnalyzeForm"), NewKVClientSellAnalyzeForm);
    addWindow(QStringLiteral("ClientBirthdayQueryForm"), NewClientBirthdayQueryForm);
    addWindow(QStringLiteral("ClientForm"), MakeClientForm);
    addWindow(QStringLiteral("SetClientDataForm"), MakeSetClientDataForm);
    addWindow(QStringLiteral("ClientGiftForm"), MakeClientGiftForm);
    addWindow(QStringLiteral("EndProductForm"), NewEndProductForm);
    addWindow(QStringLiteral("EndprouctTypeForm"), NewEndprouctTypeForm);
    addWindow(QStringLiteral("EndproductUnitForm"), NewEndproductUnitForm);
    addWindow(QStringLiteral("DeptForm"), NewDeptForm);
    addWindow(QStringLiteral("OperationManForm"), NewOperationManForm);
    addWindow(QStringLiteral("SumStockPayReturnForm"), NewSumStockPayReturnForm);
    addWindow(QStringLiteral("SumStockPlanReturnForm"), NewSumStockPlanReturnForm);
    addWindow(QStringLiteral("SumStockEndproductForm"), NewSumStockEndproductForm);
    addWindow(QStringLiteral("SumSellEndproductForm"), NewSumSellEndproductForm);
    addWindow(QStringLiteral("ShopChartsForm"), NewShopChartsForm);
    addWindow(QStringLiteral("AgedPayablesForm"), NewAgedPayablesForm);
    addWindow(QStringLiteral("OrderSuggestForm"), NewOrderSuggestForm);
    addWindow(QStringLiteral("StockTakeForm"), NewStockTakeForm);
    addWindow(QStringLiteral("PriceChangeForm"), NewPriceChangeForm);
    // Modal entries keep their dialog on the stack, so it lives only for RunModal and is destroyed
    // when the lambda returns.
    addModal(QStringLiteral("PasswordChangeForm"), [](QWidget* owner) {
        TPasswordChangeForm form(owner);
        RunModal(form);
    });
    addModal(QStringLiteral("SetAutoIDForm"), [](QWidget* owner) {
        TSetAutoIDForm form(owner);
        RunModal(form);
    });
    addWindow(QStringLiteral("DeleteDataForm"), NewDeleteDataForm);
    addWindow(QStringLiteral("StockIntoForm"), NewStockIntoForm);
    addWindow(QStringLiteral("StockReturnForm"), NewStockReturnForm);
    addWindow(QStringLiteral("QueryStockEndproductForm"), NewQueryStockEndproductForm);
    addWindow(QStringLiteral("ProviderForm"), NewProviderForm);
    addWindow(QStringLiteral("ProviderRegionForm"), NewProviderRegionForm);
    addWindow(QStringLiteral("StockPlanMoneyForm"), NewStockPlanMoneyForm);
    addWindow(QStringLiteral("StockPayMoneyForm"), NewStockPayMoneyForm);
    InstallGoodsMovementWindow();
    addModal(QStringLiteral("DataRebuildForm"), RunDataRebuildForm);
    addModal(QStringLiteral("BackupSetForm"), RunBackupSetForm);
    // Record windows, opened by name from the report pages "[B]".
    addRecordWindow(QStringLiteral("SelectStockOutForm"), [](QWidget* owner, const QVariantHash& record) {
        // A record without BILL_RECORD_ID gives an empty string, which the dialog receives as its
        // document id.
        TSelectStockOutForm form(record.value(QStringLiteral("BILL_RECORD_ID")).toString(), owner);
        RunModal(form);
    });
    addRecordWindow(QStringLiteral("SelectStockReturnForm"), [](QWidget* owner, const QVariantHash& record) {
        TSelectStockReturnForm form(record.value(QStringLiteral("BILL_RECORD_ID")).toString(), owner);
        RunModal(form);
    });
    // The payables' displays and money pop-ups, keyed by the account's document.
    const auto field = [](const QVariantHash& record, const char* name) {
        // Column names are ASCII, so fromLatin1 builds the lookup key from the literal.
        return record.value(QString::fromLatin1(name)).toString();
    };
    addRecordWindow(QStringLiteral("SelectStockPlanPayShowForm"), [field](QWidget* owner, const QVariantHash& record) {
        TSelectStockPlanPayShowForm form(field(record, "BILL_RECORD_ID"), owner);
        RunModal(form);
    });
    addRecordWindow(QStringLiteral("SelectStockPlanReturnShowForm"), [field](QWidget* owner, const QVariantHash& record) {
        TSelectStockPlanReturnShowForm form(field(record, "BILL_RECORD_ID"), owner);
        RunModal(form);
    });
    // Both money editors share one runner and differ only in the account kind: the first edits a
    // payable, the second a receivable.
    for (const auto& [name, kind] : {std::pair{"SelectStockPlanPayMneyEditForm", AccountKind::Payable},
                                     std::pair{"SelectStockPlanReturnMneyEditForm", AccountKind::Receivable}})
        addRecordWindow(QString::fromLatin1(name), [field, kind](QWidget* owner, const QVariantHash& record) {
            TStockPlanMoneyEditForm form(kind, field(record, "BILL_RECORD_ID"), field(record, "PROVIDER_ID"),
                                         field(record, "PROVIDER_NAME"), field(record, "PROVIDER_REGION_ID"), owner);
            // Rights missing from the record default to true, so only an explicit false withholds
            // adding or printing.
            form.WithholdAdd = !record.value(QStringLiteral("ADD_RIGHT"), true).toBool();
            form.WithholdPrint = !record.value(QStringLiteral("PRINT_RIGHT"), true).toBool();
            RunModal(form);
        });
    // The lookup happens on each call, so the report pages need not know the catalog; false tells
    // the report that this build has no window of that name.
    TSumReportForm::RecordWindows() = [](QWidget* owner, const QString& name, const QVariantHash& record) {
        const RecordWindowRunner run = WindowCatalog::instance().recordWindow(name);
        if (!run) return false;
        run(owner, record);
        return true;
    };
}

// Lookups return a default-constructed, empty function for an unknown name, which callers test
// before calling.
void WindowCatalog::addWindow(const QString& name, WindowFactory make) { windows_.insert(name, std::move(make)); }
void WindowCatalog::addModal(const QString& name, ModalWindowRunner run) { modals_.insert(name, std::move(run)); }
WindowFactory WindowCatalog::window(const QString& name) const { return windows_.value(name); }
ModalWindowRunner WindowCatalog::modal(const QString& name) const { return modals_.value(name); }
void WindowCatalog::addRecordWindow(const QString& name, RecordWindowRunner run) { recordWindows_.insert(name, std::move(run)); }
RecordWindowRunner WindowCatalog::recordWindow(const QString& name) const { return recordWindows_.value(name); }
// has() covers windows and modal commands only; record windows are asked for with recordWindow().
bool WindowCatalog::has(const QString& name) const { return windows_.contains(name) || modals_.contains(name); }

// Quotes the command name in Chinese quotation marks before the fixed notice.
QString NotBuiltText(const QString& command) {
    return QStringLiteral("“") + command + QStringLiteral("”窗口在这个版本中还没有完成，暂时不能使用");
}

}  // namespace kv
