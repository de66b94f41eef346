/*
 * Verifies or resets a stock-in or stock-return document and applies its lines to goods stock.
 * inOneTransaction opens a transaction and locks the head row and the goods its lines name. It
 * then runs applyBill, which checks the status, writes the new status with the verifier and date,
 * and updates each line's goods. The transaction is committed only when every line went through.
 * Failed lines are gathered as four-line entries that text() joins for display. The cost-price
 * switch and the kind taken from the id prefix are read alongside.
 */
#include "purchasing/StockVerifyLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"
#include "data/Decimals.h"
#include "data/GoodsStock.h"
#include "data/RowLocks.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"

namespace kv {
namespace {

const QString kDb = QString::fromUtf8(kDatabaseName);
const QString kSeparator = QString(51, QLatin1Char('-'));
const QString kVerified = QStringLiteral("已审核");
const QString kUnverified = QStringLiteral("未审核");

// Code, name and unit each end in a newline; the reason is the last line, with no newline after
// it.
QString failureEntry(const QString& code, const QString& name, const QString& unit, const QString& reason) {
    return QStringLiteral("商品编码:") + code + QLatin1Char('\n') + QStringLiteral("商品名称:") + name +
           QLatin1Char('\n') + QStringLiteral("商品单位:") + unit + QLatin1Char('\n') + reason;
}

// Status change and line updates, without a transaction of its own.
StockVerifyOutcome applyBill(const QString& id, bool verify, bool keepCostPrice, const QString& user,
                             const QDate& today) {
    StockVerifyOutcome out;
    const QString where = QStringLiteral(" WHERE BILL_RECORD_ID = ") + Quoted(id);
    QString status;
    try {
        // A status that cannot be read gives Failed rather than Unchanged.
        status = QueryString(kDb, QStringLiteral("SELECT STATUS FROM KV_STOCK_MASTER_TABLE") + where);
    } catch (const std::exception&) {
        out.result = StockVerifyOutcome::Result::Failed;
        return out;
    }
    const QString target = verify ? kVerified : kUnverified;
    // Verifying twice or resetting an unverified document does nothing.
    if (verify ? status == kVerified : status != kVerified) return out;
    // A missing document reads an empty status, which counts as not verified: a reset of it stops
    // at the status check, a verify stops here, both as Unchanged.
    if (QueryNumber(kDb, QStringLiteral("SELECT COUNT(BILL_RECORD_ID) FROM KV_STOCK_MASTER_TABLE") + where) <= 0)
        return out;

    if (!ExecSql(kDb, QStringLiteral("UPDATE KV_STOCK_MASTER_TABLE SET STATUS = ") + Quoted(target) +
                          QStringLiteral(",VERIFY_NAME = ") + Quoted(user) + QStringLiteral(",VERIFY_DATE = ") +
                          DateLiteral(today) + where)) {
        out.result = StockVerifyOutcome::Result::Failed;
        return out;
    }

    const bool isReturn = StockBillKindOf(id) == StockBillKind::Return;
    // A stock-in adds on verify; a return takes out on verify; reset mirrors both.
    const StockDirection direction = (isReturn != verify) ? StockDirection::In : StockDirection::Out;
    const QString numberColumn = isReturn ? QStringLiteral("RETURN_NUMBER") : QStringLiteral("STOCK_NUMBER");
    // A return is valued at the line's cost price, not at what the provider pays back.
    const QString priceColumn = isReturn ? QStringLiteral("RETURN_COST_PRICE") : QStringLiteral("STOCK_PRICE");

    std::unique_ptr<TQuery> lines;
    try {
        lines = OpenSqlQuery(kDb, QStringLiteral("SELECT * FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = ") +
                                      Quoted(id) + QStringLiteral(" ORDER BY DETAIL_RECORD_ID"));
    } catch (const std::exception&) {
        out.result = StockVerifyOutcome::Result::Failed;
        return out;
    }
    const Rounding costRounding{2, QStringLiteral("四舍五入")};
    for (lines->first(); !lines->eof(); lines->next()) {
        const QString code = lines->fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString();
        const QString name = lines->fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString();
        const QString unit = lines->fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).asString();
        const double quantity = ParseMoney(lines->fieldByName(numberColumn).asString());
        const QString priceText = lines->fieldByName(priceColumn).asString().trimmed();
        // A line without its price would be folded into the average cost at 0. The reset
        // of a document verified so takes out exactly what went in, so it is let through.
        if (verify && !keepCostPrice && priceText.isEmpty()) {
            // The reason is "序号", the line's DETAIL_RECORD_ID and the kind's message. The loop
            // goes on, so every line without a price is listed, not just the first.
            out.failures << failureEntry(code, name, unit,
                                         QStringLiteral("序号") + lines->fieldByName(QStringLiteral("DETAIL_RECORD_ID")).asString() +
                                             QString::fromUtf8(isReturn ? kStockLineNoCostPrice : kStockLineNoPrice));
            continue;
        }
        const double price = ParseMoney(priceText);
        // The quantity is rounded half up to the decimals of the line's unit; the cost always to 2
        // decimals.
        const Rounding quantityRounding{ReadUnitDecimals(unit), QStringLiteral("四舍五入")};
        // Passing !keepCostPrice lets the stock update fold the price into the cost only when the
        // switch allows it.
        const StockUpdateResult r =
            UpdateGoodsStock(code, name, direction, quantity, !keepCostPrice, price, quantityRounding, costRounding);
        if (r == StockUpdateResult::Ok) continue;
        out.failures << failureEntry(code, name, unit,
                                     QString::fromUtf8(r == StockUpdateResult::GoodsNotFound ? kStockLineNotFound
                                                                                             : kStockLineUpdateFailed));
    }
    // One failed line is enough for LinesFailed, which keeps inOneTransaction from committing.
    out.result = out.failures.isEmpty() ? StockVerifyOutcome::Result::Done : StockVerifyOutcome::Result::LinesFailed;
    return out;
}

StockVerifyOutcome inOneTransaction(const QString& id, bool verify, bool keepCostPrice, const QString& user,
                                    const QDate& today) {
    try {
        Transaction tx(kDb);
        // The document first (two users verifying it at once apply it once), then its
        // goods, all before anything is read.
        Database& db = Database::main();
        LockRows(db, QStringLiteral("KV_STOCK_MASTER_TABLE"), QStringLiteral("BILL_RECORD_ID = :B"), {{QStringLiteral("B"), id}});
        // Locks the goods named by the document's lines, so a concurrent document touching the
        // same goods waits.
        LockGoodsOfLines(db, QStringLiteral("KV_STOCK_DETAIL_TABLE"), QStringLiteral("BILL_RECORD_ID"), id);
        StockVerifyOutcome out = applyBill(id, verify, keepCostPrice, user, today);
        // Unchanged is not committed either, but nothing was written on that path.
        if (out.result == StockVerifyOutcome::Result::Done) tx.commit();
        return out;  // any other result rolls the status and every applied line back
    } catch (const std::exception&) {
        StockVerifyOutcome out;
        out.result = StockVerifyOutcome::Result::Failed;
        return out;
    }
}

}  // namespace

// No failures gives an empty string; each entry is followed by a newline, the dashed line and
// another newline.
QString StockVerifyOutcome::text() const {
    QString t;
    for (const QString& f : failures) t += f + QLatin1Char('\n') + kSeparator + QLatin1Char('\n');
    return t;
}

// A switch that cannot be read counts as false, so verification then updates cost prices.
bool PurchaseKeepsCostPrice() {
    try {
        return IsAutoNumbered(QString::fromUtf8(kPurchasePriceSwitch));
    } catch (const std::exception&) {
        return false;
    }
}

bool SavePurchaseKeepsCostPrice(bool keep) {
    // The switch is stored as kYes or kNo.
    return SaveAutoNumbered(QString::fromUtf8(kPurchasePriceSwitch), QString::fromUtf8(keep ? kYes : kNo));
}

StockBillKind StockBillKindOf(const QString& id) {
    // Only a leading 'C' makes a return; every other id, the empty one included, is a stock-in.
    return id.startsWith(QLatin1Char('C')) ? StockBillKind::Return : StockBillKind::Into;
}

StockVerifyOutcome VerifyStockBill(const QString& id, bool keep, const QString& user, const QDate& today) {
    return inOneTransaction(id, true, keep, user, today);
}

StockVerifyOutcome ResetStockBill(const QString& id, bool keep, const QString& user, const QDate& today) {
    return inOneTransaction(id, false, keep, user, today);
}

// Calls applyBill directly, with no locks and no transaction around it.
StockVerifyOutcome VerifyStockBillStatementByStatement(const QString& id, bool keep, const QString& user,
                                                       const QDate& today) {
    return applyBill(id, true, keep, user, today);
}

}  // namespace kv
