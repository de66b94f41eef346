// A long list read as it is shown: the same rows in the same order as a query that reads
// them all, a page at a time, never more than a few thousand held; footers summed over
// every row, the rows not held included, also after rows were deleted and added; a
// located row is the one the whole list has there.
#include "TestDatabase.h"
#include "YearShop.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"
#include "settlement/SalesQueryLogic.h"

#include <QtTest>
#include <cmath>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

constexpr int kGoods = 1234;  // pages of 100 and a part

// The goods list as a window declares it, with a calculated amount that footers sum.
void describe(TKVQuery& q, bool asShown) {
    q.setTableName(QStringLiteral("BOM_ENDPRODUCT_TABLE"));
    q.useTableStatements();
    q.rowsAsShown = asShown;
    q.FieldsData = {{.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码"},
                    {.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称"}};
    if (!q.findField(QStringLiteral("AMOUNT"))) q.addCalculatedField(QStringLiteral("AMOUNT"), ColumnType::Float);
    q.calcSources = {QStringLiteral("COST_PRICE"), QStringLiteral("ENDPRODUCT_NUMBER")};
    q.OnCalcFields = [](TDataSet& ds) {
        const double v = ds.fieldByName(QStringLiteral("COST_PRICE")).asFloat() * ds.fieldByName(QStringLiteral("ENDPRODUCT_NUMBER")).asFloat();
        ds.fieldByName(QStringLiteral("AMOUNT")).setValue(std::round(v * 100) / 100);
    };
}

QString rowText(const TDataSet& d, int row) {
    QStringList cells;
    for (int c = 0; c < d.fieldCount(); ++c) cells << ValueText(d.valueAt(row, c), d.field(c)->dataType());
    return cells.join(QLatin1Char('|'));
}

// Sums of the stock and of the calculated amount, from the rows as a plain read gives them.
std::pair<double, double> sumsOf(TDataSet& d) {
    double stock = 0, amount = 0;
    for (int r = 0; r < d.recordCount(); ++r) {
        stock += d.valueAt(r, d.fieldByName(QStringLiteral("ENDPRODUCT_NUMBER")).index()).toDouble();
        amount += std::round(d.valueAt(r, d.fieldByName(QStringLiteral("COST_PRICE")).index()).toDouble() *
                             d.valueAt(r, d.fieldByName(QStringLiteral("ENDPRODUCT_NUMBER")).index()).toDouble() * 100) /
                  100;
    }
    return {stock, amount};
}

void compareSums(TKVQuery& shown, TKVQuery& all) {
    const auto [stock, amount] = sumsOf(all);
    const std::vector<double> sums = shown.fieldSums(
        {shown.fieldByName(QStringLiteral("ENDPRODUCT_NUMBER")).index(), shown.fieldByName(QStringLiteral("AMOUNT")).index(), -1});
    QCOMPARE(sums.size(), size_t(3));
    QVERIFY2(std::fabs(sums[0] - stock) < 1e-6, qPrintable(QStringLiteral("%1 %2").arg(sums[0]).arg(stock)));
    QVERIFY2(std::fabs(sums[1] - amount) < 1e-6, qPrintable(QStringLiteral("%1 %2").arg(sums[1], 0, 'f', 6).arg(amount, 0, 'f', 6)));
    QCOMPARE(sums[2], 0.0);
}

}  // namespace

class TestRowsAsShown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameRowsAsAWholeRead_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("order");  // the whole read's order: the list's, the key last
        QTest::newRow("by code") << "SELECT * FROM BOM_ENDPRODUCT_TABLE  ORDER BY ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID"
                                 << " ORDER BY ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME";
        QTest::newRow("by stock, many the same") << "SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_NUMBER"
                                                 << " ORDER BY ENDPRODUCT_NUMBER,ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME";
        QTest::newRow("unsorted") << "SELECT * FROM BOM_ENDPRODUCT_TABLE "
                                  << " ORDER BY ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME";
        QTest::newRow("a condition, descending")
            << "SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE (ENDPRODUCT_NUMBER > 40) ORDER BY SELL_PRICE DESC"
            << " ORDER BY SELL_PRICE DESC,ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME";
        QTest::newRow("one page") << "SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NUMBER BETWEEN 0 AND 9 ORDER BY ENDPRODUCT_ID"
                                  << " ORDER BY ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME";
    }
    void sameRowsAsAWholeRead() {
        QFETCH(QString, sql);
        QFETCH(QString, order);
        TestDatabase t;
        kvtest::YearShopSize size;
        size.goods = kGoods;
        size.categories = 20;
        kvtest::FillCatalogue(t.db(), size);

        TKVQuery all;
        describe(all, false);
        const qsizetype at = sql.indexOf(QStringLiteral("ORDER BY"));
        all.setSql((at < 0 ? sql : sql.left(at)) + order);
        all.open();
        TKVQuery shown;
        describe(shown, true);
        shown.setSql(sql);
        shown.open();
        QCOMPARE(shown.recordCount(), all.recordCount());
        QVERIFY(all.recordCount() > 0);
        // Opened with its first page and the count only.
        QVERIFY(shown.reads() <= 2);
        QCOMPARE(shown.rowsHeld(), std::min(all.recordCount(), int(TQuery::kPageRows)));
        QCOMPARE(rowText(shown, 0), rowText(all, 0));
        compareSums(shown, all);

        // The last row: one more page.
        const int reads = shown.reads();
        shown.last();
        QCOMPARE(shown.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString(),
                 all.valueAt(all.recordCount() - 1, all.fieldByName(QStringLiteral("ENDPRODUCT_ID")).index()).toString());
        QVERIFY(shown.reads() <= reads + 1);

        // Every row as the whole read has it, while never more than a few thousand are held.
        int mostHeld = 0;
        for (int r = 0; r < all.recordCount(); ++r) {
            QCOMPARE(rowText(shown, r), rowText(all, r));
            mostHeld = std::max(mostHeld, shown.rowsHeld());
        }
        QVERIFY(mostHeld <= TQuery::kRowsHeld + 20 * TQuery::kPageRows);
        QVERIFY2(shown.reads() <= 3 + (all.recordCount() + TQuery::kPageRows - 1) / TQuery::kPageRows, qPrintable(QString::number(shown.reads())));

        // A row found by its code is where the whole list has it.
        const int middle = all.recordCount() * 2 / 3;
        const QString code = all.valueAt(middle, all.fieldByName(QStringLiteral("ENDPRODUCT_ID")).index()).toString();
        shown.first();
        QVERIFY(shown.locate({QStringLiteral("ENDPRODUCT_ID")}, {code}));
        QCOMPARE(shown.recNo(), middle);
        QCOMPARE(shown.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString(), code);
    }

    // Rows deleted and added through the list: its rows and sums follow, the rows not held
    // summed as stored.
    void footersAfterChanges() {
        TestDatabase t;
        RecordMessages rec;
        kvtest::YearShopSize size;
        size.goods = kGoods;
        size.categories = 20;
        kvtest::FillCatalogue(t.db(), size);
        TKVQuery shown;
        describe(shown, true);
        shown.SkipDeleteQuestion = true;
        shown.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
        shown.open();
        shown.setRecNo(510);
        const QString gone = shown.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString();
        shown.SkipDeleteQuestion = true;
        shown.deleteRecord();
        shown.append();
        shown.fieldByName(QStringLiteral("ENDPRODUCT_ID")).setValue(QStringLiteral("NEW1"));
        shown.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).setValue(QStringLiteral("新商品"));
        shown.fieldByName(QStringLiteral("ENDPRODUCT_TYPE_ID")).setValue(QStringLiteral("K000"));
        shown.fieldByName(QStringLiteral("ENDPRODUCT_NUMBER")).setValue(1000.5);
        shown.fieldByName(QStringLiteral("COST_PRICE")).setValue(2.25);
        shown.post();
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join('|')));
        QCOMPARE(shown.recordCount(), kGoods);

        TKVQuery all;
        describe(all, false);
        all.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
        all.open();
        compareSums(shown, all);
        // Every row read afterwards is the row the list has there: the deleted one gone,
        // the new one last (as the whole read has them, the new code sorting last).
        for (int r = 0; r < all.recordCount(); ++r) QCOMPARE(rowText(shown, r), rowText(all, r));
        compareSums(shown, all);
        // The row after the deleted one moved up into its place; the new one is last.
        const int code = shown.fieldByName(QStringLiteral("ENDPRODUCT_ID")).index();
        QCOMPARE(shown.valueAt(510, code).toString(), all.valueAt(510, code).toString());
        QCOMPARE(shown.valueAt(kGoods - 1, code).toString(), QStringLiteral("NEW1"));
        QVERIFY(shown.locate({QStringLiteral("ENDPRODUCT_ID")}, {QStringLiteral("NEW1")}));
        QCOMPARE(shown.recNo(), kGoods - 1);
        QVERIFY(!shown.locate({QStringLiteral("ENDPRODUCT_ID")}, {gone}));
    }

    // The settled tickets' profits summed on the engine are the sums of the profits the
    // rows calculate: sales, returns, and a ticket of no kind with empty amounts.
    void ticketProfitsSummedOnTheEngine() {
        TestDatabase t;
        kvtest::YearShopSize size;
        size.goods = 300;
        size.categories = 10;
        size.days = 10;
        size.ticketsPerDay = 30;
        size.returnEvery = 7;
        kvtest::FillYearShop(t.db(), size);
        QVERIFY(ExecSql(QString::fromUtf8(kDatabaseName),
                        QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,RETURN_COST_MONEY) "
                                       "VALUES('X1','X1',NULL,'2026-01-05',3.5)")));
        const auto tickets = [](TKVQuery& q, bool asShown) {
            q.setTableName(QStringLiteral("KV_POS_MASTER_TABLE"));
            q.rowsAsShown = asShown;
            q.FieldsData = KeptTicketFields();
            AddTicketProfits(q);
            q.setSql(QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE  ORDER BY SELL_ID"));
            q.open();
        };
        TKVQuery all, shown;
        tickets(all, false);
        tickets(shown, true);
        QVERIFY(shown.rowsHeld() < shown.recordCount());
        std::vector<int> fields;
        for (const char* f : {"SELL_GAIN_MONEY", "RETURN_GAIN_MONEY", "BILL_GAIN_MONEY", "SELL_COST_MONEY", "RETURN_TOTAL_REAL_MONEY"})
            fields.push_back(all.fieldByName(QString::fromLatin1(f)).index());
        const std::vector<double> expected = all.fieldSums(fields), got = shown.fieldSums(fields);
        for (size_t i = 0; i < fields.size(); ++i)
            QVERIFY2(std::fabs(expected[i] - got[i]) < 1e-6, qPrintable(QStringLiteral("%1: %2 %3").arg(all.field(fields[i])->fieldName())
                                                                          .arg(expected[i], 0, 'f', 6)
                                                                          .arg(got[i], 0, 'f', 6)));
    }
};

QTEST_MAIN(TestRowsAsShown)
#include "tst_rowsasshown.moc"
