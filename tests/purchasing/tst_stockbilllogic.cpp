// Line arithmetic as typed, and the header totals after lines and payments change.
#include "TestDatabase.h"
#include "data/Amounts.h"
#include "data/SqlFunctions.h"
#include "purchasing/StockBillLogic.h"

#include <QtTest>

using namespace kv;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
// Reads the header table with no WHERE clause, so it relies on each test inserting exactly one
// master row. The columns argument may be an expression, such as the joined list built below.
QString head(const QString& columns) {
    return QueryString(DB, QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM KV_STOCK_MASTER_TABLE"));
}
}  // namespace

class TestStockBillLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names the field the user typed and the line as it stood. want lists
    // price/money/tax/detail after the matching LineFrom call, or "cleared" when only the flag is
    // checked. Example: typing price gives money 3 × 2.45 = 7.35 and detail 7.35 − 1 = 6.35.
    void lineArithmetic_data() {
        QTest::addColumn<QString>("typed");  // which field was typed
        QTest::addColumn<double>("number");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("money");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("detail");
        QTest::addColumn<QString>("want");  // price/money/tax/detail
        QTest::newRow("quantity or price") << "price" << 3.0 << 2.45 << 0.0 << 1.0 << 0.0 << "2.45/7.35/1/6.35";
        // Typing money divides it by the quantity, 10 / 4 = 2.5, while tax and detail keep the
        // zeros they came in with.
        QTest::newRow("amount") << "money" << 4.0 << 0.0 << 10.0 << 0.0 << 0.0 << "2.5/10/0/0";
        // With quantity 0 there is nothing to divide by, so this row expects priceCleared instead
        // of a price.
        QTest::newRow("amount with no quantity clears price") << "money" << 0.0 << 3.0 << 10.0 << 0.0 << 0.0 << "cleared";
        // Typing tax keeps money as it is and takes detail as 80 − 1.5 = 78.5.
        QTest::newRow("tax") << "tax" << 0.0 << 0.0 << 80.0 << 1.5 << 0.0 << "0/80/1.5/78.5";
        // Typing detail works backwards: tax becomes 80 − 79 = 1.
        QTest::newRow("amount due") << "detail" << 0.0 << 0.0 << 80.0 << 0.0 << 79.0 << "0/80/1/79";
    }
    void lineArithmetic() {
        QFETCH(QString, typed);
        QFETCH(double, number);
        QFETCH(double, price);
        QFETCH(double, money);
        QFETCH(double, tax);
        QFETCH(double, detail);
        QFETCH(QString, want);
        StockLineAmounts a{number, price, money, tax, detail};
        // The rounding mode is passed by its Chinese name, which means round half up.
        const QString mode = QStringLiteral("四舍五入");
        // Any typed value other than price, money or tax falls through to LineFromDetail.
        if (typed == QLatin1String("price")) a = LineFromPrice(a, mode);
        else if (typed == QLatin1String("money")) a = LineFromMoney(a, mode);
        else if (typed == QLatin1String("tax")) a = LineFromTax(a, mode);
        else a = LineFromDetail(a, mode);
        if (want == QLatin1String("cleared")) {
            QVERIFY(a.priceCleared);
            return;
        }
        // NumberText drops a trailing .0, so tax 1.0 compares as "1" in the want strings.
        QCOMPARE(QStringList({NumberText(a.price), NumberText(a.money), NumberText(a.tax), NumberText(a.detail)}).join('/'), want);
    }

    // A document due 100 paid 30 and 50 owes 20; deleting the 50 makes it owe 70.
    // The same for a return's receipts, which write RETURN_ columns only.
    void totalsFollowLinesAndPayments_data() {
        // Both rows use the same tables. Only the column family differs: STOCK_ for a stock-in
        // with payments, RETURN_ for a return with receipts.
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("lineCols");
        QTest::addColumn<QString>("moneyCol");
        QTest::addColumn<QString>("headCols");
        QTest::newRow("stock-in payments") << "B1" << "STOCK_NUMBER,STOCK_COST_PRICE,STOCK_MONEY,STOCK_DETAIL_MONEY" << "PAY_MONEY"
                                           << "STOCK_MONEY,STOCK_TAX_MONEY,STOCK_SHOULD_MONEY,STOCK_ALREADY_MONEY,STOCK_OWE_MONEY,STOCK_COST_MONEY";
        QTest::newRow("return receipts") << "C1" << "RETURN_NUMBER,RETURN_COST_PRICE,RETURN_MONEY,RETURN_DETAIL_MONEY" << "RETURN_MONEY"
                                         << "RETURN_MONEY,RETURN_TAX_MONEY,RETURN_SHOULD_MONEY,RETURN_ALREADY_MONEY,RETURN_OWE_MONEY,RETURN_COST_MONEY";
    }
    void totalsFollowLinesAndPayments() {
        QFETCH(QString, bill);
        QFETCH(QString, lineCols);
        QFETCH(QString, moneyCol);
        QFETCH(QString, headCols);
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE) VALUES('1','%1','x')").arg(bill)));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,%1) VALUES(1,'%2',10,6,104,100)")
                                .arg(lineCols, bill)));
        // An empty line counts as nothing, not as an empty sum.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID) VALUES(2,'%1')").arg(bill)));
        // Two money rows of 30 and 50. The amount goes through a second arg call because it is an
        // int, not a string.
        for (const auto& [id, amount] : {std::pair{"M1", 30}, std::pair{"M2", 50}})
            QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MONEY_TABLE(MONEY_RECORD_ID,BILL_RECORD_ID,MONEY_TYPE,%1) "
                                               "VALUES('%2','%3','x',%4)")
                                    .arg(moneyCol, QString::fromLatin1(id), bill)
                                    .arg(amount)));
        const Rounding r{2, QStringLiteral("四舍五入")};
        // Joins the six header columns with SQL string concatenation, so one query returns them as
        // a single slash-separated text. Each value appears as the database renders it, for
        // example 104.0.
        const QString cols = QString(headCols).replace(QLatin1Char(','), QStringLiteral(" || '/' || "));
        QVERIFY(RecomputeStockBillTotals(bill, r));
        // Paid 30 + 50 = 80 against 100 due leaves 20 owed.
        QCOMPARE(head(cols), QStringLiteral("104.0/4.0/100.0/80.0/20.0/60.0"));
        QVERIFY(ExecSql(DB, QStringLiteral("DELETE FROM KV_STOCK_MONEY_TABLE WHERE MONEY_RECORD_ID = 'M2'")));
        QVERIFY(RecomputeStockBillTotals(bill, r));
        // Only the paid and owed values move: 30 paid and 100 − 30 = 70 owed. The line totals stay
        // as they were.
        QCOMPARE(head(cols), QStringLiteral("104.0/4.0/100.0/30.0/70.0/60.0"));
        QVERIFY(StockBillHasMoneyRows(bill));
        // An id with a quote and no money rows must come back false.
        QVERIFY(!StockBillHasMoneyRows(QStringLiteral("B'9")));
    }
};

// The test needs no GUI. The moc include is required because the Q_OBJECT class is defined in this
// .cpp.
QTEST_GUILESS_MAIN(TestStockBillLogic)
#include "tst_stockbilllogic.moc"
