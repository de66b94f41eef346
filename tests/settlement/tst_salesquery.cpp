// Profits of the sales queries, computed when rows are read: a settled return of 30
// with cost 20 shows -10; settlement rows with two decimals.
#include "TestDatabase.h"
#include "data/Database.h"
#include "settlement/SalesQueryLogic.h"

#include <QtTest>

using namespace kv;

class TestSalesQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ticketProfits() {
        kvtest::TestDatabase t;
        t.db().execute(QStringLiteral(
            "INSERT INTO KV_POS_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_TOTAL_REAL_MONEY,SELL_COST_MONEY,"
            "RETURN_TOTAL_REAL_MONEY,RETURN_COST_MONEY) VALUES ('A','A','商品销售',100,60,0,0),('B','B','客户退货',0,0,30,20)"));
        TKVQuery q;
        q.setSql(QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE   ORDER BY SELL_ID"));
        AddTicketProfits(q);
        q.open();
        q.first();
        QCOMPARE(q.fieldByName(QStringLiteral("BILL_GAIN_MONEY")).asFloat(), 40.0);
        q.next();
        QCOMPARE(q.fieldByName(QStringLiteral("BILL_GAIN_MONEY")).asFloat(), -10.0);
        QCOMPARE(q.fieldByName(QStringLiteral("RETURN_GAIN_MONEY")).asFloat(), -10.0);
        QCOMPARE(q.fieldByName(QStringLiteral("SELL_GAIN_MONEY")).asFloat(), 0.0);
    }

    void settlementProfits() {
        kvtest::TestDatabase t;
        t.db().execute(QStringLiteral("INSERT INTO KV_SUM_POS_MASTER_TABLE (SUM_RECORD_ID,SELL_SUM_REAL_MONEY,"
                                      "SELL_SUM_COST_MONEY,RETURN_SUM_REAL_MONEY,RETURN_SUM_COST_MONEY) VALUES "
                                      "('2026000001',100.005,60.001,30,20)"));
        t.db().execute(QStringLiteral("INSERT INTO KV_SUM_POS_DETAIL_TABLE (DETAIL_RECORD_ID,SUM_RECORD_ID,SELL_REAL_MONEY,"
                                      "SELL_COST_MONEY,RETURN_REAL_MONEY,RETURN_COST_MONEY) VALUES ('1','2026000001',10,"
                                      "7.333,3,2)"));
        TKVQuery s;
        s.setSql(QStringLiteral("SELECT * FROM KV_SUM_POS_MASTER_TABLE  "));
        AddSettlementProfits(s, false);
        s.open();
        QCOMPARE(s.fieldByName(QStringLiteral("SELL_SUM_GAIN_MONEY")).asFloat(), 40.0);
        QCOMPARE(s.fieldByName(QStringLiteral("RETURN_SUM_GAIN_MONEY")).asFloat(), -10.0);
        TKVQuery g;
        g.setSql(QStringLiteral("SELECT * FROM KV_SUM_POS_DETAIL_TABLE"));
        AddSettlementProfits(g, true);
        g.open();
        QCOMPARE(g.fieldByName(QStringLiteral("SELL_GAIN_MONEY")).asFloat(), 2.67);
        QCOMPARE(g.fieldByName(QStringLiteral("RETURN_GAIN_MONEY")).asFloat(), -1.0);
    }
};

QTEST_GUILESS_MAIN(TestSalesQuery)
#include "tst_salesquery.moc"
