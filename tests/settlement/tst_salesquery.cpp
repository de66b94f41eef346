// Profits of the sales queries, computed when rows are read: a settled return of 30
// with cost 20 shows -10; settlement rows with two decimals.
#include "TestDatabase.h"
#include "data/Database.h"
#include "controls/FindCondition.h"
#include "data/AppValues.h"
#include "platform/Settings.h"
#include "settlement/SalesQueryLogic.h"
#include "settlement/SalesReports.h"

#include <QtTest>

using namespace kv;

// Every slot builds its own kvtest::TestDatabase and inserts only the rows it reads, so the
// expected figures depend on nothing outside the slot.
class TestSalesQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected figures: sale A earns 100 − 60 = 40. Return B earns its cost minus its refund, 20 −
    // 30 = −10. With no sale part, B's bill gain is that same −10 and its sale gain is 0.
    void ticketProfits() {
        kvtest::TestDatabase t;
        t.db().execute(QStringLiteral(
            "INSERT INTO KV_POS_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_TOTAL_REAL_MONEY,SELL_COST_MONEY,"
            "RETURN_TOTAL_REAL_MONEY,RETURN_COST_MONEY) VALUES ('A','A','商品销售',100,60,0,0),('B','B','客户退货',0,0,30,20)"));
        TKVQuery q;
        q.setSql(QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE   ORDER BY SELL_ID"));
        // The profit columns are added after setSql and before open(), the order every slot here
        // keeps, so they exist when open() reads the rows.
        AddTicketProfits(q);
        q.open();
        // ORDER BY SELL_ID makes first() land on sale A and next() on return B.
        q.first();
        QCOMPARE(q.fieldByName(QStringLiteral("BILL_GAIN_MONEY")).asFloat(), 40.0);
        q.next();
        QCOMPARE(q.fieldByName(QStringLiteral("BILL_GAIN_MONEY")).asFloat(), -10.0);
        QCOMPARE(q.fieldByName(QStringLiteral("RETURN_GAIN_MONEY")).asFloat(), -10.0);
        QCOMPARE(q.fieldByName(QStringLiteral("SELL_GAIN_MONEY")).asFloat(), 0.0);
    }

    // The inserted amounts have more than two decimals. The expected values only match once the
    // computed profits are rounded to two decimals: 100.005 − 60.001 = 40.004 gives 40.00, and 10
    // − 7.333 = 2.667 gives 2.67.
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
        // false selects the settlement master's SELL_SUM_/RETURN_SUM_ profit names; the true call
        // below selects the goods-row names SELL_GAIN_MONEY and RETURN_GAIN_MONEY.
        AddSettlementProfits(s, false);
        s.open();
        // No first() call is made; the single inserted row is the one read after open().
        QCOMPARE(s.fieldByName(QStringLiteral("SELL_SUM_GAIN_MONEY")).asFloat(), 40.0);
        QCOMPARE(s.fieldByName(QStringLiteral("RETURN_SUM_GAIN_MONEY")).asFloat(), -10.0);
        TKVQuery g;
        g.setSql(QStringLiteral("SELECT * FROM KV_SUM_POS_DETAIL_TABLE"));
        AddSettlementProfits(g, true);
        g.open();
        // Return gain on the goods row is 2 − 3 = −1.
        QCOMPARE(g.fieldByName(QStringLiteral("SELL_GAIN_MONEY")).asFloat(), 2.67);
        QCOMPARE(g.fieldByName(QStringLiteral("RETURN_GAIN_MONEY")).asFloat(), -1.0);
    }

    // The printed lists: the design chosen by the setting, a return's profit counted
    // negative in the total, the cash total of the second design, and the sums start
    // from zero at every printing.
    void ticketReports() {
        // Sale A takes 500 with 100 on credit and cost 300. Return B refunds 30 with cost 20.
        // Every summary figure below is derived from these two rows.
        kvtest::TestDatabase t;
        t.db().execute(QStringLiteral(
            "INSERT INTO KV_POS_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,SELL_TIME,SELL_TOTAL_MONEY,"
            "SELL_TOTAL_REAL_MONEY,SELL_TOTAL_OWE_MONEY,SELL_COST_MONEY,RETURN_TOTAL_MONEY,RETURN_TOTAL_REAL_MONEY,"
            "RETURN_TOTAL_OWE_MONEY,RETURN_COST_MONEY) VALUES "
            "('A','A','商品销售','2026-12-12','09:30:00',500,500,100,300,0,0,0,0),"
            "('B','B','客户退货','2026-12-12','10:00:00',0,0,0,0,30,30,0,20)"));
        TKVQuery q;
        q.setSql(QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE   ORDER BY SELL_ID"));
        AddTicketProfits(q);
        q.open();
        // BILL_DATE_TIME joins SELL_DATE and SELL_TIME with one space.
        QCOMPARE(q.fieldByName(QStringLiteral("BILL_DATE_TIME")).asString(), QStringLiteral("2026-12-12 09:30:00"));

        // No value has been written for this key yet, so the first design is expected.
        QVERIFY(!SecondDesignChosen(QStringLiteral("RepQuerySellList")));
        const TListPrint one = SettledTicketsPrint(q, false);
        QCOMPARE(one.report.title, QStringLiteral("商品销售单据列表"));
        QCOMPARE(one.report.columns.front().field, QStringLiteral("SELL_ID"));
        // The total profit adds the sale's 500 − 300 = 200 and the return's 20 − 30 = −10, giving
        // 190. On failure QVERIFY2 prints the whole line.
        QVERIFY2(one.report.summaryLines.first().endsWith(QStringLiteral("利润 ￥190.00")), qPrintable(one.report.summaryLines.first()));
        QVERIFY(one.report.summaryLines.last().startsWith(QStringLiteral("制表：")));
        QVERIFY(one.report.summaryLines.last().contains(QStringLiteral("审核：")));

        // After writing "1" under the report's key, SecondDesignChosen reads it as true.
        QVERIFY(WriteSetting(QStringLiteral("RepQuerySellList"), QStringLiteral("1")));
        QVERIFY(SecondDesignChosen(QStringLiteral("RepQuerySellList")));
        // Printing twice from the same query checks that the sums restart. A total carried over
        // would show cash 740 on the second pass instead of 370.
        for (int printing = 0; printing < 2; ++printing) {
            const TListPrint two = SettledTicketsPrint(q, true);
            QCOMPARE(two.report.columns.front().caption, QStringLiteral("序号"));
            QCOMPARE(two.report.columns.size(), size_t(12));
            QCOMPARE(two.report.summaryLines.size(), 3);
            QVERIFY(two.report.summaryLines[0].contains(QStringLiteral("销售赊帐 ￥100.00")));
            QVERIFY(two.report.summaryLines[0].contains(QStringLiteral("应退金额 ￥30.00")));
            // cash (500 - 100) - (30 - 0); profit 500 - 300 + (20 - 30)
            QCOMPARE(two.report.summaryLines[1], QStringLiteral("现金合计:￥370.00    利润:￥190.00"));
        }
    }

    // There are two settlements. Sales profit is (100 − 60) + (50 − 20) = 70, return profit is 20
    // − 30 = −10, and cash is 70 + 50 = 120.
    void settlementReports() {
        kvtest::TestDatabase t;
        t.db().execute(QStringLiteral("INSERT INTO KV_SUM_POS_MASTER_TABLE (SUM_RECORD_ID,SUM_DATE,SELL_SUM_MONEY,"
                                      "SELL_SUM_REAL_MONEY,SELL_SUM_COST_MONEY,RETURN_SUM_REAL_MONEY,RETURN_SUM_COST_MONEY,"
                                      "SELL_TOTAL_CASH_MONEY) VALUES ('2026000001','2026-12-11',100,100,60,30,20,70),"
                                      "('2026000002','2026-12-12',50,50,20,0,0,50)"));
        t.db().execute(QStringLiteral("INSERT INTO KV_SUM_POS_DETAIL_TABLE (DETAIL_RECORD_ID,SUM_RECORD_ID,ENDPRODUCT_ID,"
                                      "SELL_NUMBER,SELL_REAL_MONEY,SELL_COST_MONEY) VALUES ('1','2026000001','G1',2,10,7)"));
        TKVQuery s;
        s.setSql(QStringLiteral("SELECT * FROM KV_SUM_POS_MASTER_TABLE   ORDER BY SUM_DATE"));
        AddSettlementProfits(s, false);
        s.open();
        // false gives the 8-column design; the true call below gives 13 columns.
        const TListPrint one = SettlementsPrint(s, false);
        QCOMPARE(one.report.columns.size(), size_t(8));
        const QString totals = one.report.summaryLines.first();
        QVERIFY2(totals.contains(QStringLiteral("销售利润 ￥70.00")), qPrintable(totals));
        QVERIFY(totals.contains(QStringLiteral("退货利润 ￥-10.00")));
        QVERIFY(totals.contains(QStringLiteral("现金合计 ￥120.00")));
        QCOMPARE(SettlementsPrint(s, true).report.columns.size(), size_t(13));

        TKVQuery g;
        // Only the goods rows of the first settlement are read; its one row earns 10 − 7 = 3.
        g.setSql(QStringLiteral("SELECT * FROM KV_SUM_POS_DETAIL_TABLE WHERE SUM_RECORD_ID = '2026000001'"));
        AddSettlementProfits(g, true);
        g.open();
        // The date argument appears as a header line of the goods report.
        const TListPrint goods = SettlementGoodsPrint(g, QStringLiteral("2026-12-11"));
        QCOMPARE(goods.report.title, QStringLiteral("商品销售数据统计报表"));
        QVERIFY(goods.report.headerLines.contains(QStringLiteral("日结日期:2026-12-11")));
        QVERIFY(goods.report.summaryLines.first().contains(QStringLiteral("销售利润 ￥3.00")));
    }

    // The find on a goods code or name lists the tickets holding such a line.
    void findTicketsByLines_data() {
        // field 0 searches the goods code and 1 the goods name. The name value holds a quote, so
        // it only matches if the condition text escapes it. The code search "G2" matches G21 on
        // ticket B but not G1 or G9.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("found");
        QTest::newRow("name") << 1 << "等于" << "O'Neil 苹果" << "A,C";
        QTest::newRow("code like") << 0 << "相似" << "G2" << "B";
    }
    void findTicketsByLines() {
        QFETCH(int, field);
        QFETCH(QString, relation);
        QFETCH(QString, value);
        QFETCH(QString, found);
        kvtest::TestDatabase t;
        t.db().execute(QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE (SELL_ID,SELL_RECORD_ID) VALUES ('A','A'),('B','B'),('C','C')"));
        t.db().execute(QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,"
                                      "ENDPRODUCT_NAME) VALUES ('1','A','G1','O''Neil 苹果'),('2','A','G9','梨'),"
                                      "('3','B','G21','梨'),('4','C','G1','O''Neil 苹果')"));
        TFieldsData f;
        // FieldName leaves the IN( subquery open. The test relies on the text from
        // FindConditionText to close it; the outer parentheses added below only wrap the whole
        // condition.
        f.FieldName = QStringLiteral(" SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM KV_POS_DETAIL_TABLE WHERE ") +
                      (field == 0 ? QStringLiteral("ENDPRODUCT_ID ") : QStringLiteral("ENDPRODUCT_NAME "));
        f.FindKind = QStringLiteral("LS");
        TFindValue v;
        v.text = value;
        const QString condition = FindConditionText(f, relation, v);
        TKVQuery q;
        q.setSql(QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE WHERE (") + condition + QStringLiteral(") ORDER BY SELL_ID"));
        q.open();
        QStringList ids;
        // The SELL_IDs are collected in query order and joined with commas, so they can be
        // compared with the expected "found" text.
        for (q.first(); !q.eof(); q.next()) ids << q.fieldByName(QStringLiteral("SELL_ID")).asString();
        QCOMPARE(ids.join(QLatin1Char(',')), found);
    }
};

QTEST_GUILESS_MAIN(TestSalesQuery)
#include "tst_salesquery.moc"
