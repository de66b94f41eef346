/*
 * Wraps one routine that opens a selection dialog on the query for a picker kind and writes the
 * picked row into the caller's text and marker. The wrappers that return int pass on 0 for a pick,
 * and 1 when nothing was found or the dialog was not accepted. The last three drop that result.
 */
#include "controls/LookupPickers.h"

#include "controls/ModalRunner.h"
#include "controls/SelectDataFormUnit.h"
#include "data/MessageService.h"

namespace kv {

int PickFromTable(PickerKind kind, QString& text, QString& marker, QWidget* parent) {
    const PickerInfo& info = PickerInfoFor(kind);
    TSelectDataForm form(parent);
    // When openData fails, a warning with the kind's not-found text is shown and both strings are
    // left as they were.
    if (!form.openData(PickerSql(info, text), info.titles)) {
        ShowWarning(info.notFound);
        return 1;
    }
    // Only an accepted dialog reaches ApplyPick, so a cancel leaves the text and marker unchanged.
    if (RunModal(form) != QDialog::Accepted) return 1;
    ApplyPick(info, form.currentRow(), text, marker);
    return 0;
}

int PickUserName(QString& text, QString& marker) { return PickFromTable(PickerKind::UserName, text, marker); }
int PickGoodsByName(QString& name, QString& goodsId) { return PickFromTable(PickerKind::GoodsByName, name, goodsId); }
int PickProviderStatus(QString& text, QString& marker) { return PickFromTable(PickerKind::ProviderStatus, text, marker); }
int PickEmployeePost(QString& text, QString& marker) { return PickFromTable(PickerKind::EmployeePost, text, marker); }
int PickCardType(QString& text, QString& marker) { return PickFromTable(PickerKind::CardType, text, marker); }
int PickGiftName(QString& text, QString& marker) { return PickFromTable(PickerKind::GiftName, text, marker); }
int PickProviderKind(QString& text, QString& marker) { return PickFromTable(PickerKind::ProviderKind, text, marker); }
int PickProvider(QString& name, QString& providerId) { return PickFromTable(PickerKind::Provider, name, providerId); }
int PickMoneyName(QString& text, QString& marker) { return PickFromTable(PickerKind::MoneyName, text, marker); }
void PickInvoiceType(QString& text, QString& marker) { PickFromTable(PickerKind::InvoiceType, text, marker); }
void PickPayMode(QString& text, QString& marker) { PickFromTable(PickerKind::PayMode, text, marker); }
void PickBillType(QString& text, QString& marker) { PickFromTable(PickerKind::BillType, text, marker); }

}  // namespace kv
