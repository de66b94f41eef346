/*
 * Helpers that write point-of-sale tickets, ticket lines and goods into the test database with
 * plain SQL, and set up a PosTicket for a first entry. InsertTicket and InsertLine build their
 * INSERT text by hand and pick the SELL_ or RETURN_ money columns from the ticket kind, so a
 * return fills only the RETURN_ group. SaleGoods writes a goods row and then reads it back through
 * LookupGoodsForSale, so a test holds the value the till's own lookup produces. The insert helpers
 * return the result of kv::ExecSql for the caller to check, and all of them expect the tables to
 * exist already.
 */
#pragma once
// Tickets written straight into the front desk's working tables, as the sales screen
// and its payment dialog leave them.

#include "data/Database.h"
#include "data/GoodsLookup.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "pos/PosTicketLogic.h"

#include <QString>
#include <QStringList>

namespace kvtest {

// Database name passed to kv::ExecSql by both insert helpers; the device tests also query and
// insert through it.
inline const QString kDb = QString::fromUtf8(kv::kDatabaseName);

// The defaults describe one settled (已结帐) sale of 7 with nothing owed. Tests copy a row and change
// only what they need, giving each extra row its own recordId and sellId, as runningTotals does.
struct TicketRow {
    QString recordId = QStringLiteral("1261212103000");
    QString sellId = QStringLiteral("202612120001");
    QString kind = QStringLiteral("商品销售");
    QString member;         // CLIENT_ID
    // Kept as text because InsertTicket splices it into the SQL without quotes, so it must be a
    // valid number literal.
    QString points = "0";   // SELL_INTEGRAL
    // Also spliced in unquoted, in the order total, kickback, real, owe, which is the order of the
    // four money columns.
    QString total = "7", kickback = "0", real = "7", owe = "0";
    QString status = QStringLiteral("已结帐");
    QString cashier = QStringLiteral("张三");  // VERIFY_NAME
};

inline bool InsertTicket(const TicketRow& t) {
    // 客户退货 (a customer return) puts the amounts in RETURN_ columns and any other kind in SELL_; a
    // return with total 30 fills RETURN_TOTAL_MONEY = 30 and leaves SELL_TOTAL_MONEY unset.
    const QString g = t.kind == QStringLiteral("客户退货") ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
    // Text values go through kv::Quoted and numbers go in raw. Date and time are fixed at
    // 2026-12-12 10:30 for every ticket. There are thirteen columns and thirteen values, and the
    // two lists must stay in the same order.
    return kv::ExecSql(kDb, QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID, SELL_RECORD_ID, SELL_TYPE, "
                                           "SELL_DATE, SELL_TIME, STATUS, CLIENT_ID, SELL_INTEGRAL, VERIFY_NAME, ") +
                                g + QStringLiteral("TOTAL_MONEY, ") + g + QStringLiteral("KICKBACK_MONEY, ") + g +
                                QStringLiteral("TOTAL_REAL_MONEY, ") + g + QStringLiteral("TOTAL_OWE_MONEY) VALUES (") +
                                QStringList{kv::Quoted(t.sellId), kv::Quoted(t.recordId), kv::Quoted(t.kind),
                                            QStringLiteral("'2026-12-12'"), QStringLiteral("'10:30'"),
                                            kv::Quoted(t.status), kv::Quoted(t.member), t.points,
                                            kv::Quoted(t.cashier), t.total, t.kickback, t.real, t.owe}
                                    .join(QStringLiteral(", ")) +
                                QStringLiteral(")"));
}

// A line of the ticket in the kind's columns; the other group carries decoys.
inline bool InsertLine(const QString& recordId, const QString& detailId, const QString& name, const QString& kind,
                       const QString& number, const QString& price, const QString& kickback, const QString& money) {
    // Same kind test as InsertTicket, so a ticket and its lines always use the same column group.
    const bool ret = kind == QStringLiteral("客户退货");
    const QString g = ret ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
    // For a sale this is RETURN_: the other group's NUMBER and PRICE get 99, so reading the wrong
    // group shows up as 99 in the output.
    const QString other = ret ? QStringLiteral("SELL_") : QStringLiteral("RETURN_");
    // ENDPRODUCT_ID is always 'A01'. Ten columns match ten values in order, and number, price,
    // kickback and money go in unquoted.
    return kv::ExecSql(kDb, QStringLiteral("INSERT INTO KV_POS_SELL_DETAIL_TABLE (DETAIL_RECORD_ID, SELL_RECORD_ID, "
                                           "ENDPRODUCT_ID, ENDPRODUCT_NAME, ") +
                                g + QStringLiteral("NUMBER, ") + g + QStringLiteral("PRICE, ") + g +
                                QStringLiteral("KICKBACK_MONEY, ") + g + QStringLiteral("MONEY, ") + other +
                                QStringLiteral("NUMBER, ") + other + QStringLiteral("PRICE) VALUES (") +
                                QStringList{kv::Quoted(detailId), kv::Quoted(recordId), QStringLiteral("'A01'"),
                                            kv::Quoted(name), number, price, kickback, money, QStringLiteral("99"),
                                            QStringLiteral("99")}
                                    .join(QStringLiteral(", ")) +
                                QStringLiteral(")"));
}

// Goods on sale, written into the goods table and looked up as the till looks them up.
inline kv::GoodsForSale SaleGoods(const QString& code, double price, double memberPrice = 0, const QString& type = {},
                                  const QString& namePrefix = QStringLiteral("商品")) {
    // The record id is the code with a C prefix and the name is namePrefix plus the code: code
    // 6901 gives C6901 and 商品6901. Cost is fixed at 1 and the unit at 个. The execute result is not
    // checked.
    kv::Database::main().execute(
        QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_TYPE_ID,"
                       "ENDPRODUCT_UNIT,SELL_PRICE,CLIENT_SELL_PRICE,COST_PRICE) VALUES(:R,:I,:N,:T,'个',:P,:M,1)"),
        {{QStringLiteral("R"), QStringLiteral("C") + code},
         {QStringLiteral("I"), code},
         {QStringLiteral("N"), namePrefix + code},
         {QStringLiteral("T"), type},
         {QStringLiteral("P"), price},
         {QStringLiteral("M"), memberPrice}});
    // Returns the first entry of the lookup for the code just written.
    return kv::LookupGoodsForSale(kv::Database::main(), code).value(0);
}

// The ticket logic as the sales screen sets it up, ready for a first entry.
inline void ReadyTicket(kv::PosTicket& t, const QString& today = QStringLiteral("2026-12-12"),
                        const QString& kind = QString::fromUtf8(kv::kPosSelling)) {
    // The cashier name and id, day and prefix are the values the device tests also use.
    t.userName = QStringLiteral("张三");
    t.userId = QStringLiteral("0001");
    // The default day, 2026-12-12, is the date InsertTicket writes on every ticket.
    t.today = today;
    t.ticketPrefix = 7;
    t.sellType = kind;
    // Called after every field above is set, so it runs on the finished setup.
    t.prepare();
}

}  // namespace kvtest
