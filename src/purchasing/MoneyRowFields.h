#pragma once
// The fields of a payment or receipt row that are picked from their lists: the
// account name and the pay mode, shared by the document's money page and the
// account's money pop-up.

class QString;

namespace kv {

class FieldPanel;
class TKVDBComboEdit;
class TKVQuery;

struct MoneyRowPickers {
    TKVDBComboEdit* moneyName;  // "帐款名称", from KV_STOCK_BILL_TYPE_TABLE
    TKVDBComboEdit* payMode;    // "付款方式", from KV_STOCK_PAY_MODE_TABLE
};
// Adds the two button fields to the panel; their buttons pick while the row is edited.
MoneyRowPickers AddMoneyRowPickers(FieldPanel& panel, TKVQuery& rows);

}  // namespace kv
