// The purchase data query's filter and profit, and one goods item's movement.
#include "TestDatabase.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "purchasing/PurchaseQueryLogic.h"
#include "purchasing/ShowIntoOutEndproductFindFormUnit.h"

#include <QLabel>

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
const QString NAME = QStringLiteral("可乐'听装");

void stockBill(const QString& rec, const QString& type, const QString& status, const QString& provider, double number,
               bool ret) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,STATUS,"
                                       "PROVIDER_NAME) VALUES(%1,%1,%2,'2026-03-04',%3,%4)")
                            .arg(Quoted(rec), Quoted(type), Quoted(status), Quoted(provider))));
    const QString cols = ret ? QStringLiteral("RETURN_NUMBER,RETURN_MONEY,RETURN_COST_PRICE,RETURN_DETAIL_MONEY")
                             : QStringLiteral("STOCK_NUMBER,STOCK_MONEY,STOCK_COST_PRICE,STOCK_DETAIL_MONEY");
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,"
                                       "ENDPRODUCT_NAME,%1) VALUES(1,%2,'6901',%3,%4,%5,%6,%7)")
                            .arg(cols, Quoted(rec), Quoted(NAME))
                            .arg(number)
                            .arg(number * 8)
                            .arg(ret ? 8 : 5)
                            .arg(ret ? number * 5 : number * 8)));
}

void ticket(const QString& rec, const QString& type, const QString& status, double number, bool ret) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,STATUS) "
                                       "VALUES(%1,%1,%2,'2026-03-05',%3)")
                            .arg(Quoted(rec), Quoted(type), Quoted(status))));
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,"
                                       "ENDPRODUCT_NAME,%1) VALUES('1',%2,'6901',%3,%4,%5)")
                            .arg(ret ? QStringLiteral("RETURN_NUMBER,RETURN_MONEY") : QStringLiteral("SELL_NUMBER,SELL_MONEY"),
                                 Quoted(rec), Quoted(NAME))
                            .arg(number)
                            .arg(number * 9)));
}
}  // namespace

class TestPurchaseQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Bought 10, 2 returned to the provider, 5 sold, 1 brought back by a customer:
    // four rows and a net of 4. A ticket on credit counts as a sale; an unverified
    // document and an open ticket do not count.
    void goodsMovement_data() {
        QTest::addColumn<bool>("creditSale");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("net");
        QTest::newRow("four passes") << false << 4 << "入出库数量合计: 4";
        QTest::newRow("credit ticket counted") << true << 5 << "入出库数量合计: 1.5";
    }
    void goodsMovement() {
        QFETCH(bool, creditSale);
        QFETCH(int, rows);
        QFETCH(QString, net);
        TestDatabase t;
        stockBill(QStringLiteral("B1"), QStringLiteral("商品采购入库单"), QStringLiteral("已审核"), {}, 10, false);
        stockBill(QStringLiteral("B2"), QStringLiteral("商品采购入库单"), QStringLiteral("未审核"), {}, 100, false);
        stockBill(QStringLiteral("C1"), QStringLiteral("商品采购退货单"), QStringLiteral("已审核"), {}, 2, true);
        ticket(QStringLiteral("S1"), QStringLiteral("商品销售"), QStringLiteral("已结帐"), 5, false);
        ticket(QStringLiteral("S2"), QStringLiteral("商品销售"), QStringLiteral("未结帐"), 50, false);
        ticket(QStringLiteral("R1"), QStringLiteral("销售退货"), QStringLiteral("已结帐"), 1, true);
        if (creditSale) ticket(QStringLiteral("S3"), QStringLiteral("商品销售"), QStringLiteral("赊帐"), 2.5, false);
        const GoodsMovement m = LoadGoodsMovement(QStringLiteral("6901"), NAME);
        QCOMPARE(int(m.rows.size()), rows);
        QCOMPARE(m.netText, net);
        QCOMPARE(m.rows[0].billType, QStringLiteral("商品采购"));
        QCOMPARE(m.rows[0].recordId, QStringLiteral("B11"));
        QCOMPARE(m.rows[1].billType, QStringLiteral("采购退货"));
        QCOMPARE(m.rows[1].stockNumber, -2.0);
        QCOMPARE(m.rows[2].billType, QStringLiteral("商品销售"));
        QCOMPARE(m.rows.back().billType, QStringLiteral("销售退货"));
        QCOMPARE(m.rows.back().sellNumber, -1.0);
        // The find dialog closed at open: a condition that matches nothing.
        QVERIFY(LoadGoodsMovement(QStringLiteral("6901"), NAME, QStringLiteral("A.ENDPRODUCT_ID = 'BILL_RECORD_ID'")).rows.empty());

        // The window lists the same rows from its cache and writes nothing to the table.
        TShowIntoOutEndproductFindForm w(QStringLiteral("6901"), NAME);
        QCOMPARE(w.Query.recordCount(), rows);
        QCOMPARE(w.LabelNet->text(), net);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_ENDPRODUCT_INTO_OUT_TABLE")), 0);
        if (creditSale && qEnvironmentVariableIsSet("KV_SHOT")) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.grab().save(QStringLiteral("/tmp/movement.png"));
        }
    }

    void filterQuotesAndChecksDates() {
        TestDatabase t;
        stockBill(QStringLiteral("B1"), QStringLiteral("商品采购入库单"), QStringLiteral("已审核"), QStringLiteral("王'记"), 10, false);
        stockBill(QStringLiteral("C1"), QStringLiteral("商品采购退货单"), QStringLiteral("已审核"), QStringLiteral("李记"), 2, true);
        RecordMessages rec;
        const auto f = BuildPurchaseFilter({QStringLiteral("已审核"), QStringLiteral("2026-03-01"), QStringLiteral(" 2026-03-31 "),
                                            QStringLiteral("可乐'"), QStringLiteral("王'"), QStringLiteral("69")});
        QVERIFY(f);
        QCOMPARE(f->heading, QStringLiteral("起始日期:2026-03-01 终止日期:2026-03-31 单据状态:已审核"));
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT COUNT(*) FROM (") + PurchaseQuerySql(f->condition, {}) + QLatin1Char(')')), 1.0);
        QString bad;
        QVERIFY(!BuildPurchaseFilter({{}, QStringLiteral("2026-3-1' OR '1'='1"), {}, {}, {}, {}}, &bad));
        QCOMPARE(bad, QStringLiteral("起始日期"));
        QVERIFY(!BuildPurchaseFilter({{}, {}, QStringLiteral("2026-02-30"), {}, {}, {}}, &bad));
        QCOMPARE(bad, QStringLiteral("终止日期"));
        QCOMPARE(rec->messages.size(), 2);
        // Profit: stock-in 80 − 5 × 10 = 30; return 2 × 8 − 10 = 6; empty columns count as 0.
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT SUM(STOCK_GAIN_MONEY) FROM (") + PurchaseQuerySql({}, {}) + QLatin1Char(')')),
                 36.0);
    }
};

QTEST_MAIN(TestPurchaseQuery)
#include "tst_purchasequery.moc"
