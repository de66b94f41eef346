/*
 * Keeps the payables' accounts and their money rows in step, and builds the text the windows show.
 * AccountColumnsOf maps an account kind to the column names the other routines use, so payable and
 * receivable share one code path. WriteBackPaid sums the money rows through MoneyRowsSum and
 * writes paid and owed back inside a transaction, after locking the account row. The refusal
 * functions turn a key's first letter (B, C or X) into either an empty string, meaning go ahead,
 * or the message to show. The remaining functions return fixed SQL, order clauses and message
 * text.
 */
#include "purchasing/PayablesLogic.h"

#include "data/AppValues.h"
#include "data/Database.h"
#include "data/RowLocks.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QDate>

namespace kv {
namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

AccountKind AccountKindOfPlan(const QString& planType) {
    // Only the exact receivable plan text gives Receivable; any other text, an empty one included,
    // is treated as payable.
    return planType == S(kReceivable) ? AccountKind::Receivable : AccountKind::Payable;
}

const AccountColumns& AccountColumnsOf(AccountKind kind) {
    // Function-local statics, built on first call, so the returned reference stays valid for the
    // program's life. The payable set reads STOCK_* columns and PAY_MONEY rows with prefix B; the
    // receivable set mirrors it with RETURN_* columns, RETURN_MONEY and prefix C, and each names
    // the other's amount column as its unused one.
    static const AccountColumns pay{QStringLiteral("STOCK_SHOULD_MONEY"), QStringLiteral("STOCK_ALREADY_MONEY"),
                                    QStringLiteral("STOCK_OWE_MONEY"),    S(kPaymentRow),
                                    QStringLiteral("PAY_MONEY"),          QStringLiteral("RETURN_MONEY"),
                                    QStringLiteral("B")};
    static const AccountColumns ret{QStringLiteral("RETURN_SHOULD_MONEY"), QStringLiteral("RETURN_ALREADY_MONEY"),
                                    QStringLiteral("RETURN_OWE_MONEY"),    S(kReceiptRow),
                                    QStringLiteral("RETURN_MONEY"),        QStringLiteral("PAY_MONEY"),
                                    QStringLiteral("C")};
    return kind == AccountKind::Receivable ? ret : pay;
}

// Subtracts before rounding, so the owed text is rounded once: with due 100 and paid 40.25 it is
// the rounded form of 59.75.
QString OweText(double should, double paid, const Rounding& r) { return RoundText(r.decimals, r.mode, should - paid); }

double MoneyRowsSum(const QString& key, AccountKind kind) {
    const AccountColumns& c = AccountColumnsOf(kind);
    // Each row's null amount counts as 0, and only rows of the kind's money type are summed, so a
    // payable account ignores receipt rows filed under the same key.
    return QueryNumber(kDb, QStringLiteral("SELECT SUM(COALESCE(%1,0)) FROM KV_STOCK_MONEY_TABLE WHERE MONEY_TYPE = ")
                                    .arg(c.moneyAmount) +
                                Quoted(c.moneyType) + QStringLiteral(" AND BILL_RECORD_ID = ") + Quoted(key));
}

// ok with changed false means either nothing needed writing or the stored paid already matched; ok
// false means the account row is missing, the update failed or an exception was thrown.
PaidState WriteBackPaid(const QString& key, AccountKind kind, const Rounding& r) {
    const AccountColumns& c = AccountColumnsOf(kind);
    PaidState s;
    try {
        // Paid is the sum of the money rows: a money row saved by someone else meanwhile
        // must not be overwritten by a sum taken before it.
        Transaction tx(kDb);
        LockRows(Database::main(), QStringLiteral("KV_STOCK_MASTER_TABLE"), QStringLiteral("BILL_RECORD_ID = :B"),
                 {{QStringLiteral("B"), key}});
        const QVariantList row = QueryValue(kDb, QStringLiteral("SELECT COALESCE(%1,0), %2 FROM KV_STOCK_MASTER_TABLE "
                                                                "WHERE BILL_RECORD_ID = ")
                                                         .arg(c.should, c.paid) +
                                                     Quoted(key))
                                     .toList();
        // No account row under this key: nothing is written and ok is false.
        if (row.isEmpty()) {
            s.ok = false;
            return s;
        }
        s.should = row.value(0).toDouble();
        // Paid is rounded first and owed is derived from that rounded paid, so both written texts
        // come from the same value. Example: due 100, rows summing 40, stored paid 25: paid 40,
        // owe 60, the update runs and changed becomes true.
        const QString paidText = RoundText(r.decimals, r.mode, MoneyRowsSum(key, kind));
        s.paid = ParseMoney(paidText);
        const QString oweText = OweText(s.should, s.paid, r);
        s.owe = ParseMoney(oweText);
        // Written only when the sum differs from what the account says.
        const QVariant stored = row.value(1);
        // A null stored paid always leads to a write, even when the sum is 0; with stored 40 and
        // sum 40 the function returns here without the update or the commit.
        if (!stored.isNull() && qAbs(stored.toDouble() - s.paid) < 0.000001) return s;
        s.ok = ExecSql(kDb, QStringLiteral("UPDATE KV_STOCK_MASTER_TABLE SET ") + c.paid + QLatin1Char('=') + paidText +
                                QLatin1Char(',') + c.owe + QLatin1Char('=') + oweText +
                                QStringLiteral(" WHERE BILL_RECORD_ID = ") + Quoted(key));
        // Commit only after a successful update; when it fails, no commit is issued and changed
        // stays false.
        if (s.ok) tx.commit();
        s.changed = s.ok;
    } catch (const std::exception&) {
        s.ok = false;
    }
    return s;
}

QString AccountMoneyListSql(const QString& key, AccountKind kind) {
    // Same filter as MoneyRowsSum, so the pop-up's list shows the rows that make up the paid
    // amount, ordered by date and then by id among rows of the same date.
    return QStringLiteral("SELECT * FROM KV_STOCK_MONEY_TABLE WHERE  MONEY_TYPE = ") +
           Quoted(AccountColumnsOf(kind).moneyType) + QStringLiteral(" AND BILL_RECORD_ID = ") + Quoted(key) +
           QStringLiteral(" ORDER BY MONEY_DATE,MONEY_ID");
}

namespace {
// A document account is changed in its document's window only; the text names it.
QString DocumentWindowRefusal(const QString& key, const QString& planType, const QString& verb) {
    // Only the key's first letter decides; the plan type is merely put into the text. A key
    // starting with any other letter, such as X, gives the empty string that lets the caller go
    // on.
    if (key.startsWith(QLatin1Char('B'))) return S("该") + planType + S("是商品采购入库单据,只能在商品采购入库单管理窗口里") + verb;
    if (key.startsWith(QLatin1Char('C'))) return S("该") + planType + S("是商品采购退货单据,只能在商品采购退货单管理窗口里") + verb;
    return {};
}
}  // namespace

QString AccountDocumentRefusal(const QString& key, const QString& planType, bool deleting) {
    return DocumentWindowRefusal(key, planType, deleting ? S("删除") : S("编辑"));
}

QString AccountVerifyRefusal(const QString& key, const QString& planType, bool verified) {
    // A verified row is being reset, so verified selects the reset verb; otherwise the verify
    // verb.
    return DocumentWindowRefusal(key, planType, verified ? S("重置") : S("审核"));
}

bool AccountHasMoneyRows(const QString& key) {
    // Counts rows of either money type, unlike MoneyRowsSum, so a receipt row under a payable's
    // key also blocks the delete.
    return QueryNumber(kDb, QStringLiteral("SELECT Count(BILL_RECORD_ID) FROM KV_STOCK_MONEY_TABLE WHERE BILL_RECORD_ID =") +
                                Quoted(key)) > 0;
}

// Empty only when the key is not a B or C document and no money row refers to it.
QString AccountDeleteRefusal(const QString& key, const QString& planType, AccountWindow window) {
    const QString document = AccountDocumentRefusal(key, planType, true);
    if (!document.isEmpty()) return document;
    if (!AccountHasMoneyRows(key)) return {};
    // The provider page gets one combined text; the accounts window picks the payable or
    // receivable wording from the plan type.
    if (window == AccountWindow::ProviderPage) return S("有该应收应付帐款的收付帐记录，该应收应付帐款不能被删除");
    return AccountKindOfPlan(planType) == AccountKind::Receivable ? S("有该应收帐款的收款记录，该应收帐款不能被删除")
                                                                  : S("有该应付帐款的付款记录，该应付帐款不能被删除");
}

MoneyOrigin MoneyOriginOf(const QString& moneyRecordId, const QString& key) {
    // The money row's own id is checked first, so an X row counts as direct whatever its key;
    // otherwise an X key means a manual account and any other key a stock document. Example: row
    // B01 with key X07 gives ManualAccount.
    if (moneyRecordId.startsWith(QLatin1Char('X'))) return MoneyOrigin::Direct;
    if (key.startsWith(QLatin1Char('X'))) return MoneyOrigin::ManualAccount;
    return MoneyOrigin::StockDocument;
}

QString MoneyRowChangeRefusal(const QString& moneyRecordId, const QString& key, const QString& moneyType, bool deleting) {
    // Any type other than the receipt text is worded as a payment.
    const bool receipt = moneyType == S(kReceiptRow);
    const QString verb = deleting ? S("删除") : S("编辑");
    switch (MoneyOriginOf(moneyRecordId, key)) {
    case MoneyOrigin::Direct:
        // Direct rows may be changed on the page that shows them.
        return {};
    case MoneyOrigin::StockDocument:
        return receipt ? S("该收款记录是依据采购退货单据收取的,只能在相应的采购退货单据里") + verb
                       : S("该付款记录是依据采购入库单据支付的,只能在相应的采购入库单据里") + verb;
    case MoneyOrigin::ManualAccount:
        return receipt ? S("该收款记录是依据应收帐款收取的,只能在相应的应收帐款里") + verb
                       : S("该付款记录是依据应付帐款支付的,只能在相应的应付帐款里") + verb;
    }
    // Not reached for the three enum values; keeps every path returning.
    return {};
}

QString DirectMoneyRowText(const QString& moneyType) {
    return moneyType == S(kReceiptRow) ? S("该收款单据是直接收取的，不是依据应收帐款收取的")
                                       : S("该付款单据是直接付款，不是依据应付帐款支付的");
}

QString ToggleVerified(const QString& table, const QString& keyColumn, const QString& key) {
    const QString where = QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = ") + Quoted(key);
    try {
        // A missing row returns empty before anything is read or written.
        if (QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM ") + table + where) <= 0) return {};
        // Any status other than the verified text, null included, counts as unverified and is
        // flipped to verified.
        const bool verified = QueryString(kDb, QStringLiteral("SELECT STATUS FROM ") + table + where) == S("已审核");
        const QString status = verified ? S("未审核") : S("已审核");
        // The verifier's name and today's date are stamped in both directions, so a reset also
        // records who made it and when.
        const bool ok = ExecSql(kDb, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET STATUS = ") + Quoted(status) +
                                         QStringLiteral(",VERIFY_NAME = ") + Quoted(AppUserName) +
                                         QStringLiteral(",VERIFY_DATE = ") + DateLiteral(QDate::currentDate()) + where);
        // Empty on a failed update, so callers can treat empty as nothing changed.
        return ok ? status : QString();
    } catch (const std::exception&) {
        return {};
    }
}

// Choice 1 and any unknown value fall to date order.
QString AccountOrderClause(int choice) {
    switch (choice) {
    case 2: return QStringLiteral("  ORDER BY PROVIDER_NAME,BILL_DATE,BILL_TYPE");
    case 3: return QStringLiteral("  ORDER BY BILL_TYPE,BILL_DATE,PROVIDER_NAME");
    default: return QStringLiteral("  ORDER BY BILL_DATE,BILL_TYPE,PROVIDER_NAME");
    }
}

QString MoneyOrderClause(int choice) {
    switch (choice) {
    case 2: return QStringLiteral("  ORDER BY PROVIDER_NAME,MONEY_DATE,MONEY_NAME");
    case 3: return QStringLiteral("  ORDER BY MONEY_NAME,MONEY_DATE,PROVIDER_NAME");
    // Only the money window has a fourth choice.
    case 4: return QStringLiteral("  ORDER BY MONEY_ID,MONEY_DATE,MONEY_NAME");
    default: return QStringLiteral("  ORDER BY MONEY_DATE,MONEY_NAME");
    }
}

QString ProviderAccountsSql() {
    // Lists only accounts whose payable or receivable owed amount is not null; the caller binds
    // the two named parameters.
    return QStringLiteral("SELECT  *  FROM  KV_STOCK_MASTER_TABLE WHERE ((NOT(STOCK_OWE_MONEY IS NULL)) OR "
                          "(NOT(RETURN_OWE_MONEY IS NULL))) AND PROVIDER_ID = :PROVIDER_ID AND PROVIDER_NAME = "
                          ":PROVIDER_NAME  ORDER BY BILL_DATE");
}

QString ProviderMoneySql() {
    return QStringLiteral("SELECT  *  FROM  KV_STOCK_MONEY_TABLE  WHERE PROVIDER_ID = :PROVIDER_ID AND PROVIDER_NAME = "
                          ":PROVIDER_NAME  ORDER BY MONEY_DATE,MONEY_TYPE");
}

QString MissingProviderText(const QString& code, const QString& name) {
    return S("厂商编号：") + code + QLatin1Char('\n') + S("厂商名称：") + name + QLatin1Char('\n') + S("厂商资料里没有该厂商的纪录");
}

}  // namespace kv
