/*
 * Works out how much cash a drawer should hold, for a cashier change or for a settlement, from the
 * saved tenders. It also formats a count and stores it. Two rounds half up to two decimals as
 * text; values are read back as doubles, so stored, shown and compared figures agree.
 * WriteCashCount writes the count row and its till audit row with one timestamp, and commits only
 * after both are written.
 */
#include "pos/CashCount.h"

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/ShopUse.h"
#include "data/TillAudit.h"
#include "pos/TenderLogic.h"

#include <QDateTime>

namespace kv {

namespace {
QString Two(double v) { return RoundText(2, QStringLiteral("四舍五入"), v); }
}  // namespace

double CashCount::difference() const { return Two(counted - expected).toDouble(); }

// Net cash of the tickets this user verified, less the expected money of their earlier
// cashier-change counts not yet tied to a settlement. E.g. 500 taken and 320 handed over earlier
// gives 180.
double ExpectedCashOfCashier(const QString& userName) {
    const double cash = CashNet(TenderTotals(QStringLiteral("KV_POS_SELL_MASTER_TABLE"), QStringLiteral("KV_POS_SELL_TENDER_TABLE"),
                                             QStringLiteral("m.VERIFY_NAME = :NAME"), {{QStringLiteral("NAME"), userName}}));
    Statement st = Database::main().prepare(
        QStringLiteral("SELECT SUM(EXPECTED_MONEY) FROM KV_CASH_COUNT_TABLE WHERE COUNT_KIND = :K AND USE_NAME = :NAME AND "
                       "(SUM_RECORD_ID IS NULL OR SUM_RECORD_ID = '')"));
    st.bind(QStringLiteral("K"), QString::fromUtf8(kCountAtCashierChange));
    st.bind(QStringLiteral("NAME"), userName);
    // SUM gives NULL when no row matches, which counts as nothing handed over.
    const double handedOver = st.next() && !st.value(0).isNull() ? st.value(0).toDouble() : 0.0;
    return Two(cash - handedOver).toDouble();
}

// Every cashier's tickets whose STATUS is NULL or anything other than "未结帐". Unlike the
// per-cashier figure, this sum is not rounded here.
double ExpectedCashToSettle() {
    return CashNet(TenderTotals(QStringLiteral("KV_POS_SELL_MASTER_TABLE"), QStringLiteral("KV_POS_SELL_TENDER_TABLE"),
                                QStringLiteral("(m.STATUS IS NULL OR m.STATUS <> '未结帐')"), {}));
}

QString CashCountText(const CashCount& c) {
    return QStringLiteral("应有现金 %1  实点现金 %2  差额 %3").arg(Two(c.expected), Two(c.counted), Two(c.difference()));
}

void WriteCashCount(const CashCount& c) {
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    Transaction tx(Database::main());
    // An empty settlement number or till is stored as NULL, so a cashier-change count stays among
    // those ExpectedCashOfCashier subtracts until a settlement fills in SUM_RECORD_ID.
    Database::main().execute(
        QStringLiteral("INSERT INTO KV_CASH_COUNT_TABLE (COUNT_TIME, COUNT_KIND, USE_ID, USE_NAME, EXPECTED_MONEY, COUNTED_MONEY, "
                       "DIFFERENCE_MONEY, SUM_RECORD_ID, TILL_ID) VALUES (:T, :K, :I, :N, :E, :C, :D, :S, :L)"),
        {{QStringLiteral("T"), now},
         {QStringLiteral("K"), c.kind},
         {QStringLiteral("I"), c.userId},
         {QStringLiteral("N"), c.userName},
         {QStringLiteral("E"), Two(c.expected).toDouble()},
         {QStringLiteral("C"), Two(c.counted).toDouble()},
         {QStringLiteral("D"), c.difference()},
         {QStringLiteral("S"), c.sumRecordId.isEmpty() ? QVariant() : QVariant(c.sumRecordId)},
         {QStringLiteral("L"), ThisProcess().till.isEmpty() ? QVariant() : QVariant(ThisProcess().till)}});
    // The audit row names the logged-in user as the one acting; the counted cashier appears only
    // in the oldValue text.
    TillAuditRow r;
    r.time = now;
    r.kind = QString::fromUtf8(kAuditCashCount);
    r.userId = AppUserId;
    r.userName = AppUserName;
    r.sellId = c.sumRecordId;
    // Any kind other than the settlement kind is labelled as a cashier change.
    r.oldValue = QString::fromUtf8(c.kind == QString::fromUtf8(kCountAtSettlement) ? "日结 应有 " : "交班 应有 ") + Two(c.expected) +
                 QLatin1Char(' ') + c.userName;
    r.newValue = QStringLiteral("实点 ") + Two(c.counted) + QStringLiteral(" 差额 ") + Two(c.difference());
    WriteTillAudit(r);
    tx.commit();
}

}  // namespace kv
