// Verifying and resetting stock documents: moving-average cost, unit decimals, the
// purchase switch, and the whole document rolled back when one line fails.
#include "TestDatabase.h"
#include "data/Amounts.h"
#include "data/Decimals.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "purchasing/StockVerifyLogic.h"

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
const QString GOODS_NAME = QStringLiteral("可乐'听装");  // a quote must survive every statement

// Inserts one goods row whose record id is R followed by the code. Every text value goes through
// Quoted, so a name with a quote still inserts.
void addGoods(const QString& id, const QString& name, const QString& unit, double number, double cost) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,"
                                       "ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_NUMBER,COST_PRICE) VALUES('R") +
                            id + QStringLiteral("',") + Quoted(id) + QLatin1Char(',') + Quoted(name) +
                            QLatin1Char(',') + Quoted(unit) + QLatin1Char(',') + NumberText(number) +
                            QLatin1Char(',') + NumberText(cost) + QLatin1Char(')')));
}

// A record id starting with C is treated as a return and anything else as a stock-in. The return
// gets the receivable plan type, the stock-in the payable one, and both start unverified.
void addBill(const QString& recordId) {
    const bool ret = recordId.startsWith(QLatin1Char('C'));
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,PLAN_TYPE,"
                                       "STATUS) VALUES('2026001',") +
                            Quoted(recordId) + QLatin1Char(',') +
                            Quoted(QString::fromUtf8(ret ? kStockReturnBillType : kStockIntoBillType)) +
                            (ret ? QStringLiteral(",'应收帐款'") : QStringLiteral(",'应付帐款'")) +
                            QStringLiteral(",'未审核')")));
}

// For a return, price is the line's cost price; the return price is set apart to
// show it plays no part.
void addLine(const QString& recordId, int line, const QString& id, const QString& name, const QString& unit,
             double number, double price) {
    // The trailing 1 fills the third column: the return price for a return, the stock cost price
    // for a stock-in. The stock-in costs below come from the line's stock price (8), not from this
    // 1.
    const bool ret = recordId.startsWith(QLatin1Char('C'));
    const QString cols = ret ? QStringLiteral("RETURN_NUMBER,RETURN_COST_PRICE,RETURN_PRICE")
                             : QStringLiteral("STOCK_NUMBER,STOCK_PRICE,STOCK_COST_PRICE");
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,"
                                       "ENDPRODUCT_NAME,ENDPRODUCT_UNIT,") +
                            cols + QStringLiteral(") VALUES(") + QString::number(line) + QLatin1Char(',') +
                            Quoted(recordId) + QLatin1Char(',') + Quoted(id) + QLatin1Char(',') + Quoted(name) +
                            QLatin1Char(',') + Quoted(unit) + QLatin1Char(',') + NumberText(number) +
                            QLatin1Char(',') + NumberText(price) + QStringLiteral(",1)")));
}

// Reads one numeric goods column through NumberText, so expected values compare as strings such as
// "6.5".
QString goodsField(const QString& id, const QString& column) {
    return NumberText(QueryNumber(DB, QStringLiteral("SELECT ") + column +
                                          QStringLiteral(" FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = ") +
                                          Quoted(id)));
}

QString billStatus(const QString& recordId) {
    return QueryString(DB, QStringLiteral("SELECT STATUS FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ") +
                               Quoted(recordId));
}
}  // namespace

class TestStockVerify : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before every data row, so unit decimals remembered under one row's
    // database are dropped before the next row.
    void init() { ForgetUnitDecimals(); }

    void movesStockAndCost_data() {
        QTest::addColumn<QString>("bill");      // B... stock-in, C... return
        QTest::addColumn<QString>("unit");      // "箱" has 0 decimals, "个" is not listed
        QTest::addColumn<double>("number");     // goods before
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("lineNumber");
        QTest::addColumn<double>("linePrice");  // stock price, or a return's cost price
        QTest::addColumn<bool>("keepCost");
        QTest::addColumn<QString>("steps");     // v = verify, r = reset
        QTest::addColumn<QString>("wantNumber");
        QTest::addColumn<QString>("wantCost");
        QTest::addColumn<QString>("wantStatus");

        // Verify averages the cost: (10 × 5 + 10 × 8) / 20 = 6.5. Reset undoes it: (20 × 6.5 − 10
        // × 8) / 10 = 5. When the resulting quantity is 0 or below, the cost becomes the line
        // price instead of an average.
        const QString B = QStringLiteral("B260101120000"), C = QStringLiteral("C260101120000");
        QTest::newRow("in 10 at 5 plus 10 at 8") << B << "个" << 10.0 << 5.0 << 10.0 << 8.0 << false << "v" << "20" << "6.5" << "已审核";
        QTest::newRow("in and reset back") << B << "个" << 10.0 << 5.0 << 10.0 << 8.0 << false << "vr" << "10" << "5" << "未审核";
        // −3 + 3 = 0, so the cost is the line price 7 rather than any average.
        QTest::newRow("in from -3 to 0 takes line price") << B << "个" << -3.0 << 4.0 << 3.0 << 7.0 << false << "v" << "0" << "7" << "已审核";
        QTest::newRow("reset to 0 takes line price") << B << "个" << 0.0 << 5.0 << 10.0 << 8.0 << false << "vr" << "0" << "8" << "未审核";
        // Verify takes −5 to 5. Resetting back to −5 lands below 0, so the cost is the line price
        // 8.
        QTest::newRow("reset below 0 takes line price") << B << "个" << -5.0 << 5.0 << 10.0 << 8.0 << false << "vr" << "-5" << "8" << "未审核";
        QTest::newRow("switch keeps cost") << B << "个" << 10.0 << 5.0 << 10.0 << 8.0 << true << "v" << "20" << "5" << "已审核";
        // With 0 decimals the stock 10 + 2.6 = 12.6 rounds to 13, but the cost still uses 12.6:
        // (50 + 2.6 × 8) / 12.6 = 5.619, stored as 5.62.
        QTest::newRow("unit with 0 decimals") << B << "箱" << 10.0 << 5.0 << 2.6 << 8.0 << false << "v" << "13" << "5.62" << "已审核";
        // With 2 decimals, 11.234 becomes 11.23, and the cost (50 + 9.872) / 11.234 = 5.3296 is
        // stored as 5.33.
        QTest::newRow("unlisted unit keeps 2 decimals") << B << "个" << 10.0 << 5.0 << 1.234 << 8.0 << false << "v" << "11.23" << "5.33" << "已审核";
        // A second verify of an already verified document still reports ok but moves nothing.
        QTest::newRow("verify twice applies once") << B << "个" << 10.0 << 5.0 << 10.0 << 8.0 << false << "vv" << "20" << "6.5" << "已审核";
        QTest::newRow("reset unverified does nothing") << B << "个" << 10.0 << 5.0 << 10.0 << 8.0 << false << "r" << "10" << "5" << "未审核";
        // A return removes stock at its cost price: (20 × 6.5 − 10 × 8) / 10 = 5.
        QTest::newRow("return 10 at cost 8 from 20 at 6.5") << C << "个" << 20.0 << 6.5 << 10.0 << 8.0 << false << "v" << "10" << "5" << "已审核";
        QTest::newRow("return and reset back") << C << "个" << 20.0 << 6.5 << 10.0 << 8.0 << false << "vr" << "20" << "6.5" << "未审核";
        QTest::newRow("return whole stock") << C << "个" << 20.0 << 6.5 << 20.0 << 8.0 << false << "v" << "0" << "8" << "已审核";
        // Returning 10 from 5 leaves −5. At 0 or below, the cost is the line's cost price 8.
        QTest::newRow("return more than stock") << C << "个" << 5.0 << 6.5 << 10.0 << 8.0 << false << "v" << "-5" << "8" << "已审核";
        QTest::newRow("return with switch keeps cost") << C << "个" << 20.0 << 6.5 << 10.0 << 8.0 << true << "v" << "10" << "6.5" << "已审核";
    }
    void movesStockAndCost() {
        QFETCH(QString, bill);
        QFETCH(QString, unit);
        QFETCH(double, number);
        QFETCH(double, cost);
        QFETCH(double, lineNumber);
        QFETCH(double, linePrice);
        QFETCH(bool, keepCost);
        QFETCH(QString, steps);
        QFETCH(QString, wantNumber);
        QFETCH(QString, wantCost);
        QFETCH(QString, wantStatus);
        TestDatabase t;
        // Only 箱 is listed, with 0 decimals. 个 has no row, and rows using it come out with 2
        // decimals.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('箱',0)")));
        addGoods(QStringLiteral("6901"), GOODS_NAME, unit, number, cost);
        addBill(bill);
        addLine(bill, 1, QStringLiteral("6901"), GOODS_NAME, unit, lineNumber, linePrice);
        // Steps run in order, and any step other than v is a reset. Each step must report ok, and
        // its text becomes the failure message if it does not.
        for (QChar step : steps) {
            const StockVerifyOutcome out =
                step == QLatin1Char('v') ? VerifyStockBill(bill, keepCost, QStringLiteral("张三"), QDate(2026, 3, 4))
                                         : ResetStockBill(bill, keepCost, QStringLiteral("李四"), QDate(2026, 3, 5));
            QVERIFY2(out.ok(), qPrintable(out.text()));
        }
        QCOMPARE(goodsField(QStringLiteral("6901"), QStringLiteral("ENDPRODUCT_NUMBER")), wantNumber);
        QCOMPARE(goodsField(QStringLiteral("6901"), QStringLiteral("COST_PRICE")), wantCost);
        QCOMPARE(billStatus(bill), wantStatus);
    }

    void stampsVerifierAndDate() {
        TestDatabase t;
        const QString B = QStringLiteral("B260101120000");
        addGoods(QStringLiteral("1"), GOODS_NAME, QStringLiteral("个"), 0, 0);
        addBill(B);
        addLine(B, 1, QStringLiteral("1"), GOODS_NAME, QStringLiteral("个"), 1, 1);
        // The verifier's name keeps its quote, and the date is stored as year-month-day text.
        QCOMPARE(VerifyStockBill(B, false, QStringLiteral("O'Brien"), QDate(2026, 3, 4)).result,
                 StockVerifyOutcome::Result::Done);
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT VERIFY_NAME FROM KV_STOCK_MASTER_TABLE")), QStringLiteral("O'Brien"));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT VERIFY_DATE FROM KV_STOCK_MASTER_TABLE")), QStringLiteral("2026-03-04"));
        // A reset overwrites VERIFY_NAME with the name of whoever reset the document.
        QCOMPARE(ResetStockBill(B, false, QStringLiteral("李四"), QDate(2026, 3, 5)).result, StockVerifyOutcome::Result::Done);
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT VERIFY_NAME FROM KV_STOCK_MASTER_TABLE")), QStringLiteral("李四"));
        // Resetting an already reset document, or verifying a record id with no master row,
        // reports Unchanged rather than a failure.
        QCOMPARE(ResetStockBill(B, false, QStringLiteral("李四")).result, StockVerifyOutcome::Result::Unchanged);
        QCOMPARE(VerifyStockBill(QStringLiteral("B999"), false, QStringLiteral("x")).result,
                 StockVerifyOutcome::Result::Unchanged);
    }

    // A line whose goods were renamed after entry cannot be applied: nothing of the
    // document is, the status stays, and the line is listed with its reason.
    void failingLineRollsBackTheDocument_data() {
        QTest::addColumn<QString>("bill");
        QTest::addColumn<bool>("verifyFirst");
        QTest::newRow("stock-in verify") << "B260101120000" << false;
        QTest::newRow("return verify") << "C260101120000" << false;
        QTest::newRow("stock-in reset") << "B260101120000" << true;
    }
    void failingLineRollsBackTheDocument() {
        QFETCH(QString, bill);
        QFETCH(bool, verifyFirst);
        TestDatabase t;
        // A1 comes before and C3 after the failing B2 line, so the checks show that no work
        // survives on either side of it.
        addGoods(QStringLiteral("A1"), QStringLiteral("苹果"), QStringLiteral("斤"), 10, 5);
        addGoods(QStringLiteral("B2"), QStringLiteral("香蕉"), QStringLiteral("斤"), 10, 5);
        addGoods(QStringLiteral("C3"), GOODS_NAME, QStringLiteral("听"), 10, 5);
        addBill(bill);
        addLine(bill, 1, QStringLiteral("A1"), QStringLiteral("苹果"), QStringLiteral("斤"), 4, 8);
        addLine(bill, 2, QStringLiteral("B2"), QStringLiteral("香蕉"), QStringLiteral("斤"), 4, 8);
        addLine(bill, 3, QStringLiteral("C3"), GOODS_NAME, QStringLiteral("听"), 4, 8);
        QString before = QStringLiteral("未审核");
        if (verifyFirst) {
            QCOMPARE(VerifyStockBill(bill, false, QStringLiteral("张三")).result, StockVerifyOutcome::Result::Done);
            before = QStringLiteral("已审核");
        }
        // Number and cost are joined into one string, so a single compare covers both.
        const QString a = goodsField(QStringLiteral("A1"), QStringLiteral("ENDPRODUCT_NUMBER")) +
                          goodsField(QStringLiteral("A1"), QStringLiteral("COST_PRICE"));
        const QString c = goodsField(QStringLiteral("C3"), QStringLiteral("ENDPRODUCT_NUMBER")) +
                          goodsField(QStringLiteral("C3"), QStringLiteral("COST_PRICE"));
        QVERIFY(ExecSql(DB, QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NAME='大香蕉' WHERE ENDPRODUCT_ID='B2'")));

        const StockVerifyOutcome out = verifyFirst ? ResetStockBill(bill, false, QStringLiteral("张三"))
                                                   : VerifyStockBill(bill, false, QStringLiteral("张三"));
        QCOMPARE(out.result, StockVerifyOutcome::Result::LinesFailed);
        // The failure lists the line's code, its name as entered and its unit, then the not-found
        // reason.
        QCOMPARE(out.failures,
                 QStringList{QStringLiteral("商品编码:B2\n商品名称:香蕉\n商品单位:斤\n") + QString::fromUtf8(kStockLineNotFound)});
        // The full text ends with a separator line of 51 dashes and a newline.
        QVERIFY(out.text().endsWith(QString(51, QLatin1Char('-')) + QLatin1Char('\n')));
        // The status stays at whatever it was before the failed call.
        QCOMPARE(billStatus(bill), before);
        QCOMPARE(goodsField(QStringLiteral("A1"), QStringLiteral("ENDPRODUCT_NUMBER")) +
                     goodsField(QStringLiteral("A1"), QStringLiteral("COST_PRICE")),
                 a);
        QCOMPARE(goodsField(QStringLiteral("C3"), QStringLiteral("ENDPRODUCT_NUMBER")) +
                     goodsField(QStringLiteral("C3"), QStringLiteral("COST_PRICE")),
                 c);
    }

    void purchaseSwitchIsStored() {
        TestDatabase t;
        // RecordMessages captures the messages that are emitted. Saving and reading the switch
        // must produce none.
        RecordMessages rec;
        // A fresh database reads the switch as off, and each save must then read back as written.
        QVERIFY(!PurchaseKeepsCostPrice());
        QVERIFY(SavePurchaseKeepsCostPrice(true));
        QVERIFY(PurchaseKeepsCostPrice());
        QVERIFY(SavePurchaseKeepsCostPrice(false));
        QVERIFY(!PurchaseKeepsCostPrice());
        QCOMPARE(rec->messages.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStockVerify)
#include "tst_stockverify.moc"
