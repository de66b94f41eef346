// One-statement SQL functions, look-ups and the shared stock update.
#include "TestDatabase.h"
#include "data/GoodsStock.h"
#include "data/SqlFunctions.h"

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// The look-up functions below take the database by this name rather than by a Database object.
const QString DB = QString::fromUtf8(kDatabaseName);
}

class TestSqlFunctions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookups() {
        TestDatabase t;
        // ExecSql reports success as a bool; the next line shows that a failing statement gives
        // false instead of throwing.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_DECIMAL_TABLE(FORM_NAME,DECIMAL_NUMBER,SET_ABANDON) "
                                           "VALUES('测试单',2,'五舍六入')")));
        QVERIFY(!ExecSql(DB, QStringLiteral("INSERT INTO NO_TABLE VALUES(1)")));  // swallowed, false
        // Several columns come back as one QVariant holding a list, one entry per column; the
        // table is written with a .DB suffix and the row is still found.
        const QVariant row = QueryValue(DB, QStringLiteral("SELECT FORM_NAME,DECIMAL_NUMBER,SET_ABANDON FROM "
                                                           "KV_DECIMAL_TABLE.DB WHERE FORM_NAME='测试单'"));
        QCOMPARE(row.toList().size(), 3);
        QCOMPARE(row.toList().at(2).toString(), QStringLiteral("五舍六入"));
        // No matching row gives a null QVariant, not an error.
        QVERIFY(QueryValue(DB, QStringLiteral("SELECT FORM_NAME FROM KV_DECIMAL_TABLE WHERE FORM_NAME='无'")).isNull());
        // Text with a thousands comma is read as a number, so '1,234.50' gives 1234.5, and text
        // that is no number gives 0.
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT '1,234.50'")), 1234.5);
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT 'abc'")), 0.0);
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT FORM_NAME FROM KV_DECIMAL_TABLE WHERE 1=0")), QString());
        // Placeholders are filled in order from the list: %s becomes 测试单 and %d becomes 2, so the
        // condition reads 2=2 and the row matches.
        QCOMPARE(QueryStringFmt(DB, QStringLiteral("SELECT SET_ABANDON FROM KV_DECIMAL_TABLE WHERE FORM_NAME='%s' AND %d=2"),
                                {QStringLiteral("测试单"), QStringLiteral("2")}),
                 QStringLiteral("五舍六入"));
        // Unlike ExecSql, QueryString passes a failing statement on as an exception.
        QVERIFY_THROWS_EXCEPTION(std::exception, QueryString(DB, QStringLiteral("SELECT * FROM NO_TABLE")));
    }

    void checkDateText() {
        RecordMessages rec;
        // Empty text is refused without a message; the list stays empty until the impossible date
        // below.
        QVERIFY(!CheckDateText(QString(), QStringLiteral("日期")));
        QVERIFY(rec->messages.isEmpty());
        // Surrounding spaces are accepted and 2024 is a leap year, so 29 February passes; in 2023
        // it does not, and that gives the single message.
        QVERIFY(CheckDateText(QStringLiteral(" 2024-02-29 "), QStringLiteral("日期")));
        QVERIFY(!CheckDateText(QStringLiteral("2023-02-29"), QStringLiteral("日期")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("错误的日期,正确的日期格式是:\"2000-09-18\" ")});
    }

    void updateGoodsStock_data() {
        // Stock and cost before the update, direction, the document's quantity and price, whether
        // to recompute the cost, then the expected stock and cost as text.
        QTest::addColumn<double>("n");
        QTest::addColumn<double>("c");
        QTest::addColumn<bool>("in");
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("p");
        QTest::addColumn<bool>("recompute");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("cost");
        // Average cost: (10 × 5 + 10 × 7) / (10 + 10) = 120 / 20 = 6; without recompute only the
        // stock moves, 10 + 2.5 = 12.5.
        QTest::newRow("in, average") << 10.0 << 5.0 << true << 10.0 << 7.0 << true << "20" << "6";
        QTest::newRow("in, no recompute") << 10.0 << 5.0 << true << 2.5 << 9.0 << false << "12.5" << "5";
        QTest::newRow("out all, document cost") << 5.0 << 4.0 << false << 5.0 << 3.0 << true << "0" << "3";
        // Going out also recomputes: (10 × 5 − 4 × 2) / (10 − 4) = 42 / 6 = 7; taking all 5 out
        // leaves 0 and the cost becomes the document's 3.
        QTest::newRow("out part") << 10.0 << 5.0 << false << 4.0 << 2.0 << true << "6" << "7";
        // From negative stock, or landing on zero, the cost becomes the document price, 12 and 8.
        QTest::newRow("in onto negative stock") << -10.0 << 5.0 << true << 5.0 << 12.0 << true << "-5" << "12";
        QTest::newRow("in to zero") << -5.0 << 5.0 << true << 5.0 << 8.0 << true << "0" << "8";
        // (10 × 1 − 5 × 3) / 5 = −1 is not positive, so the old cost 1 stays.
        QTest::newRow("formula not positive keeps cost") << 10.0 << 1.0 << false << 5.0 << 3.0 << true << "5" << "1";
        // With two decimals passed, 1 + 0.3333 is stored as 1.33.
        QTest::newRow("quantity rounding") << 1.0 << 1.0 << true << 0.3333 << 1.0 << false << "1.33" << "1";
    }
    void updateGoodsStock() {
        QFETCH(double, n);
        QFETCH(double, c);
        QFETCH(bool, in);
        QFETCH(double, q);
        QFETCH(double, p);
        QFETCH(bool, recompute);
        QFETCH(QString, number);
        QFETCH(QString, cost);
        TestDatabase t;
        // The SQL literal doubles the quote while UpdateGoodsStock gets the name with a single
        // quote, so it has to match a name containing a quote itself.
        Statement ins = t.db().prepare(QStringLiteral(
            "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_NUMBER,COST_PRICE) "
            "VALUES('T1','6901','可乐''听装',:N,:C)"));
        ins.bind(QStringLiteral("N"), n);
        ins.bind(QStringLiteral("C"), c);
        ins.execute();
        const auto r = UpdateGoodsStock(QStringLiteral("6901"), QStringLiteral("可乐'听装"),
                                        in ? StockDirection::In : StockDirection::Out, q, recompute, p, {2, {}}, {2, {}});
        QCOMPARE(r, StockUpdateResult::Ok);
        const QVariantList row =
            QueryValue(DB, QStringLiteral("SELECT ENDPRODUCT_NUMBER, COST_PRICE FROM BOM_ENDPRODUCT_TABLE")).toList();
        // Comparing through NumberText keeps binary noise in the stored doubles out of the result.
        QCOMPARE(NumberText(row[0].toDouble()), number);
        QCOMPARE(NumberText(row[1].toDouble()), cost);
    }

    void numberTextIsPlainDecimal_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("hundred thousand") << 100000.0 << "100000";
        QTest::newRow("two hundred thousand") << 200000.0 << "200000";
        QTest::newRow("ten thousandth") << 0.0001 << "0.0001";
        QTest::newRow("half") << 19.5 << "19.5";
        QTest::newRow("negative") << -0.5 << "-0.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("large") << 12345678901.25 << "12345678901.25";
        QTest::newRow("zero") << 0.0 << "0";
        // Sums and differences of money: the value, not the binary noise.
        QTest::newRow("difference") << 11.8 - 9.08 << "2.72";
        QTest::newRow("sum") << 0.1 + 0.2 << "0.3";
        QTest::newRow("cost sum") << 4.41 + 7.4 + 12 + 2.62 + 6.2 + 8.02 + 2.14 + 2.27 + 4.28 << "49.34";
    }
    void numberTextIsPlainDecimal() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberText(value), text);
        // ValueText on a QVariant holding the double gives the same text as NumberText.
        QCOMPARE(ValueText(QVariant(value)), text);
    }

    void updateGoodsStockFindsByIdAndName() {
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,"
                                           "ENDPRODUCT_NAME,ENDPRODUCT_NUMBER) VALUES('T1','6901','可乐',1)")));
        // The row has ID 6901 but is named 可乐, so 6901 with 雪碧 finds nothing: ID and name must
        // both match.
        QCOMPARE(UpdateGoodsStock(QStringLiteral("6901"), QStringLiteral("雪碧"), StockDirection::In, 1, false, 0, {}, {}),
                 StockUpdateResult::GoodsNotFound);
    }
};

QTEST_GUILESS_MAIN(TestSqlFunctions)
#include "tst_sqlfunctions.moc"
