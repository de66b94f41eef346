/*
 * Fills one day of tills work inside a single transaction: goods first, then members, then tickets
 * with their lines. Each ticket is inserted before its lines, and each line names the ticket's id
 * and a goods code formatted like the ones inserted here.
 */
#pragma once
// The day of tickets the settlement benchmarks settle, the same for each of them.

#include "data/Database.h"

#include <QDate>

inline constexpr int kDayTickets = 2000, kDayLines = 10, kDayGoods = 5000, kDayMembers = 300;

// A day at the tills: paid tickets of 10 lines in the working tables, every other one a
// member's, over goods with names and a category, ready to be settled.
inline void FillDayOfTickets(kv::Database& db) {
    using kv::Statement;
    kv::Transaction tx(db);
    Statement goods = db.prepare(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                                "ENDPRODUCT_UNIT,ENDPRODUCT_NUMBER) VALUES (:I,:N,'个',1000)"));
    for (int g = 0; g < kDayGoods; ++g) {
        goods.bind(QStringLiteral("I"), QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0')));
        goods.bind(QStringLiteral("N"), QStringLiteral("商品%1").arg(g));
        goods.execute();
    }
    Statement member = db.prepare(QStringLiteral("INSERT INTO KV_CLIENT_TABLE (CLIENT_ID,STATUS,SUM_USE_MONEY,SUM_INTEGRAL) "
                                                 "VALUES (:I,'卡有效',0,0)"));
    for (int m = 0; m < kDayMembers; ++m) {
        member.bind(QStringLiteral("I"), QStringLiteral("M%1").arg(m));
        member.execute();
    }
    Statement ticket = db.prepare(QStringLiteral(
        "INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,STATUS,CLIENT_ID,SELL_INTEGRAL,"
        "SELL_TOTAL_MONEY,SELL_KICKBACK_MONEY,SELL_TOTAL_REAL_MONEY,SELL_TOTAL_OWE_MONEY,RETURN_TOTAL_MONEY,"
        "RETURN_KICKBACK_MONEY,RETURN_TOTAL_REAL_MONEY,RETURN_TOTAL_OWE_MONEY) VALUES (:I,:I,'商品销售',:D,'已结帐',:C,1,"
        "100,5,95,0,0,0,0,0)"));
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO KV_POS_SELL_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,"
        "ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,"
        "SELL_REAL_MONEY,SELL_COST_PRICE,RETURN_NUMBER,RETURN_MONEY,RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY,"
        "RETURN_COST_PRICE) VALUES (:L,:T,'X',:G,:N,'个','T',1,10,10,0.5,9.5,6,0,0,0,0,0)"));
    for (int t = 0; t < kDayTickets; ++t) {
        // The id is padded to eight digits, e.g. T00000042, and serves as both ticket ids and as
        // each of its lines' ticket.
        const QString id = QStringLiteral("T%1").arg(t, 8, 10, QLatin1Char('0'));
        ticket.bind(QStringLiteral("I"), id);
        ticket.bind(QStringLiteral("D"), QDate(2026, 12, 12));
        // Odd tickets go to member M(t mod 300), e.g. ticket 301 goes to M1; even tickets get an
        // empty client id.
        ticket.bind(QStringLiteral("C"), t % 2 ? QStringLiteral("M%1").arg(t % kDayMembers) : QString());
        ticket.execute();
        for (int l = 0; l < kDayLines; ++l) {
            // The 20,000 lines cycle through the 5,000 goods, so each goods appears four times;
            // e.g. t=499, l=9 gives 4999 and t=500, l=0 wraps to 0.
            const int g = (t * kDayLines + l) % kDayGoods;
            // The line number 0..9 repeats on every ticket.
            line.bind(QStringLiteral("L"), QString::number(l));
            line.bind(QStringLiteral("T"), id);
            line.bind(QStringLiteral("G"), QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0')));
            line.bind(QStringLiteral("N"), QStringLiteral("商品%1").arg(g));
            line.execute();
        }
    }
    tx.commit();
}
