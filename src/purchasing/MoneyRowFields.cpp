/*
 * Adds the account-name and pay-mode button fields to a panel. Each button runs its picker and
 * writes the picked value back into the current row.
 */
#include "purchasing/MoneyRowFields.h"

#include "controls/LookupPickers.h"
#include "data/KVQuery.h"
#include "forms/FieldPanel.h"

namespace kv {

namespace {
TKVDBComboEdit* pickedField(FieldPanel& panel, TKVQuery& rows, const QString& label, const QString& field,
                            void (*pick)(QString&, QString&)) {
    // rows is captured by reference, so the query must outlive the panel's button.
    return panel.buttonEdit(label, field, [&rows, field, pick] {
        // The button does nothing unless the row is being edited.
        if (!rows.editing()) return;
        QString text = rows.fieldByName(field).asString(), marker;
        pick(text, marker);
        // An empty marker leaves the field as it was.
        if (!marker.isEmpty()) rows.fieldByName(field).setValue(text);
    });
}
}  // namespace

MoneyRowPickers AddMoneyRowPickers(FieldPanel& panel, TKVQuery& rows) {
    return {pickedField(panel, rows, QStringLiteral("帐款名称"), QStringLiteral("MONEY_NAME"), PickBillType),
            pickedField(panel, rows, QStringLiteral("付款方式"), QStringLiteral("PAY_MODE"), PickPayMode)};
}

}  // namespace kv
