#pragma once
// Accounts payable and receivable and the money rows that pay them, without widgets:
// the paid-amount write-back, the refusals of the account and money windows, where a
// money row came from, verification and the list statements.

#include "data/Amounts.h"
#include "data/Decimals.h"

#include <QString>

namespace kv {

inline constexpr const char* kPayable = "应付帐款";
inline constexpr const char* kReceivable = "应收帐款";
inline constexpr const char* kPaymentRow = "付款单据";
inline constexpr const char* kReceiptRow = "收款单据";

enum class AccountKind { Payable, Receivable };
AccountKind AccountKindOfPlan(const QString& planType);  // "应收帐款" is a receivable

// The columns an account kind uses.
struct AccountColumns {
    QString should, paid, owe;  // STOCK_* or RETURN_*
    QString moneyType;          // "付款单据" or "收款单据"
    QString moneyAmount;        // PAY_MONEY or RETURN_MONEY
    QString otherAmount;        // the money row's unused amount
    QString moneyPrefix;        // "B" or "C" for rows made against the account
};
const AccountColumns& AccountColumnsOf(AccountKind kind);

// Owed = due − paid, in the purchase rounding.
QString OweText(double should, double paid, const Rounding& rounding);

// Compares the sum of the account's money rows of its kind with its stored paid
// amount; when they differ writes the paid amount and the owed amount (due − paid).
struct PaidState {
    bool ok = true;        // false: the account's row could not be written
    bool changed = false;  // the row was written
    double should = 0, paid = 0, owe = 0;
};
PaidState WriteBackPaid(const QString& accountKey, AccountKind kind, const Rounding& rounding);
// The money rows' sum of an account of the kind.
double MoneyRowsSum(const QString& accountKey, AccountKind kind);

// The statement of the payment (receipt) pop-up's list.
QString AccountMoneyListSql(const QString& accountKey, AccountKind kind);

// Edit or delete of an account that is a stock document ("B…" or "C…"): the refusal
// that names the window to use, empty for a manual account.
QString AccountDocumentRefusal(const QString& accountKey, const QString& planType, bool deleting);
// "审核" / "重置" of a document's account: its stock goes with its status, so only the
// document's own verify and reset change it; the refusal names that window.
QString AccountVerifyRefusal(const QString& accountKey, const QString& planType, bool verified);
bool AccountHasMoneyRows(const QString& accountKey);
// Delete of an account: the document refusal first, then the money rows'. The
// provider page and the accounts window word the second differently.
enum class AccountWindow { ProviderPage, AccountsWindow };
QString AccountDeleteRefusal(const QString& accountKey, const QString& planType, AccountWindow window);

// Where a money row came from.
enum class MoneyOrigin {
    Direct,         // entered on the provider's money page ("X"): no account
    StockDocument,  // paid on a stock-in or return document
    ManualAccount,  // paid against a manual account ("X" account)
};
MoneyOrigin MoneyOriginOf(const QString& moneyRecordId, const QString& accountKey);
// Edit or delete of a money row on the provider page: only direct rows; otherwise
// the refusal that names where the row is kept.
QString MoneyRowChangeRefusal(const QString& moneyRecordId, const QString& accountKey, const QString& moneyType,
                              bool deleting);
// The account-name button outside editing on a direct row.
QString DirectMoneyRowText(const QString& moneyType);

// "审核" and "重置": flips STATUS between "未审核" and "已审核" and stamps the verifier.
// The new status, empty when the row was not found or not written.
QString ToggleVerified(const QString& table, const QString& keyColumn, const QString& key);

// The sort choices of the two windows (1-based, as the choice window returns) and
// the statement's order clause; an unknown choice takes the first.
QString AccountOrderClause(int choice);
QString MoneyOrderClause(int choice);

// The provider pages' statements.
QString ProviderAccountsSql();
QString ProviderMoneySql();

// Provider shown by code and name, or the text that says it is not on file.
QString MissingProviderText(const QString& code, const QString& name);

}  // namespace kv
