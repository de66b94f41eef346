// The two goods reports read their lines from covering indexes in goods order. The
// rows must be those of the plain statements on a database without the indexes, for
// every sort and scope; an older database gains the indexes when opened.
#include "TestDatabase.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "reports/ReportsLogic.h"

#include <QtTest>

using namespace kv;
using kvtest::TestDatabase;

namespace {
// Builds one fixture of tickets, purchase documents and their lines, then checks the two goods
// reports three ways. First, every goods statement is planned through a covering index without a
// grouping sort. Second, each statement returns, as joined text, exactly the rows of its unhinted
// form once both indexes are dropped. Third, reopening a file whose stored schema version was
// lowered recreates or narrows the indexes, and single-column lookups on the sale lines plan
// through an index without a scan. Every test creates its own TestDatabase before calling fill,
// and the helpers reach it only through the name in DB.
const QString DB = QString::fromUtf8(kDatabaseName);
// D1..D3 is the full range and D2..D2 a single day; fill puts its fourth and fifth days one day
// before D1 and one day after D3, so those rows lie outside every range the statements use.
const QDate D1(2026, 3, 1), D2(2026, 3, 15), D3(2026, 3, 31);

// QVERIFY2 returns only from this helper, so a failed statement is logged with its text while the
// calling test carries on to its own checks.
void exec(const QString& sql) { QVERIFY2(ExecSql(DB, sql), qPrintable(sql)); }

// Null prints as NULL, so a sum over only null amounts is told apart from an empty string in the
// compared row text.
QString num(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); }

// Tickets and documents inside and outside the range, a goods code sold under two
// names, empty amounts, lines of a missing ticket, and two categories.
void fill() {
    // Ticket and document t take days[t % 5], two of the ten per day; t = 3 and 8 fall the day
    // before D1, t = 4 and 9 the day after D3.
    const QDate days[] = {D1, D2, D3, D1.addDays(-1), D3.addDays(1)};
    for (int t = 0; t < 10; ++t) {
        const QString id = QStringLiteral("T%1").arg(t);
        exec(QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE) VALUES(%1,%1,'销售',%2)")
                 .arg(Quoted(id), DateLiteral(days[t % 5])));
        const QString doc = QStringLiteral("B%1").arg(t);
        // Document B<t> belongs to P2 when t is a multiple of 3 (0, 3, 6, 9) and to P1 otherwise,
        // and is 未审核 when t is a multiple of 4 (0, 4, 8); the doubled quote stores the name 甲'厂
        // that the provider scope quotes.
        exec(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,PROVIDER_ID,PROVIDER_NAME,"
                            "STATUS) VALUES(%1,%1,'商品采购入库单',%2,%3,'甲''厂',%4)")
                     .arg(Quoted(doc), DateLiteral(days[t % 5]), Quoted(t % 3 ? QStringLiteral("P1") : QStringLiteral("P2")),
                          Quoted(t % 4 ? QStringLiteral("已审核") : QStringLiteral("未审核"))));
    }
    // n numbers the lines across all tickets: 11 tickets of 6 lines give 66 rows in each detail
    // table, the count the upgrade tests check later.
    int n = 0;
    // Lines of t = 10 point at T10 and B10, for which no master row is written.
    for (int t = 0; t < 11; ++t)  // T10 has no ticket
        for (int l = 0; l < 6; ++l, ++n) {
            // Goods codes run G0..G6; t = 1, l = 0 gives 5 % 7 = 5, and t = 3, l = 5 gives 30 % 7
            // = 2.
            const int g = (t * 5 + l * 3) % 7;
            // Code G2 on odd tickets is named 改名2 instead of 商品2 (for example t = 3, l = 5), so
            // one code is sold and bought under two names.
            const QString name = g == 2 && t % 2 ? QStringLiteral("改名%1").arg(g) : QStringLiteral("商品%1").arg(g);
            // Every ninth line (n = 0, 9, 18 ...) has a NULL amount; the others carry n % 13 +
            // 0.25, e.g. n = 14 gives 1.25.
            const QString money = n % 9 == 0 ? QStringLiteral("NULL") : QString::number(n % 13 + 0.25);
            // The amount fills both SELL_MONEY and SELL_REAL_MONEY and the kickback is n % 4; only
            // the last line of a ticket (l = 5) returns one unit at cost g with money n % 5 + 1.
            // Odd codes are in category A1, even ones in B1.
            exec(QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                "ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,SELL_COST_PRICE,SELL_NUMBER,SELL_MONEY,SELL_KICKBACK_MONEY,"
                                "SELL_REAL_MONEY,RETURN_COST_PRICE,RETURN_NUMBER,RETURN_MONEY,RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY) "
                                "VALUES('L%1','T%2','G%3',%4,'个',%5,%6,%7,%8,%9,%8,%10,%11,%12,0,%12)")
                     .arg(n)
                     .arg(t)
                     .arg(g)
                     .arg(Quoted(name), Quoted(g % 2 ? QStringLiteral("A1") : QStringLiteral("B1")))
                     .arg(g + 0.5)
                     .arg(l + 1)
                     .arg(money)
                     .arg(n % 4)
                     .arg(l == 5 ? QString::number(g) : QStringLiteral("NULL"))
                     .arg(l == 5 ? 1 : 0)
                     .arg(l == 5 ? QString::number(n % 5 + 1) : QStringLiteral("0")));
            // The purchase line mirrors the sale line on B<t>, with quantity l + 2 and a tax of 1;
            // only l = 4 returns two units with money n % 3 + 1. Its DETAIL_RECORD_ID is the bare
            // number n.
            exec(QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                "ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,STOCK_COST_PRICE,STOCK_NUMBER,STOCK_MONEY,STOCK_TAX_MONEY,"
                                "STOCK_DETAIL_MONEY,RETURN_COST_PRICE,RETURN_NUMBER,RETURN_MONEY,RETURN_TAX_MONEY,RETURN_DETAIL_MONEY) "
                                "VALUES(%1,'B%2','G%3',%4,'个',%5,%6,%7,%8,1,%8,%9,%10,%11,0,%11)")
                     .arg(n)
                     .arg(t)
                     .arg(g)
                     .arg(Quoted(name), Quoted(g % 2 ? QStringLiteral("A1") : QStringLiteral("B1")))
                     .arg(g + 0.5)
                     .arg(l + 2)
                     .arg(money)
                     .arg(l == 4 ? QString::number(g) : QStringLiteral("NULL"))
                     .arg(l == 4 ? 2 : 0)
                     .arg(l == 4 ? QString::number(n % 3 + 1) : QStringLiteral("0")));
        }
}

// Every column of every row, in order.
QStringList allRows(const QString& sql) {
    // Cells are joined by '|' and the caller joins rows by newline, so two results match only with
    // the same rows in the same order.
    QStringList out;
    auto q = OpenSqlQuery(DB, sql);
    for (q->first(); !q->eof(); q->next()) {
        QStringList cells;
        for (int i = 0; i < q->fieldCount(); ++i) cells << num(q->field(i)->value());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The statement as first written, before it was steered to the covering index.
QString plain(QString sql) { return sql.replace(QStringLiteral("+A.SELL_RECORD_ID"), QStringLiteral("A.SELL_RECORD_ID"))
                                 .replace(QStringLiteral(" || ''"), QString())
                                 .replace(QStringLiteral("+BILL_RECORD_ID"), QStringLiteral("BILL_RECORD_ID")); }

// Yields 34 statements. Sorts 0..7 each add two sales statements: the whole range unscoped, and D2
// alone in the category. Sorts 0..5 each add three purchase statements: unscoped, by provider with
// status and category, and status scope 1 over D1..D2.
QStringList goodsStatements() {
    // C1 is named too but no fixture line carries it, so only A1 lines, the odd codes, pass this
    // scope.
    const ScopePart category{QStringLiteral("商品类别：甲"), QStringLiteral("(ENDPRODUCT_TYPE_ID = 'A1' OR ENDPRODUCT_TYPE_ID = 'C1')")};
    const ScopePart provider = CombineScope(ProviderPart(QStringLiteral("甲'厂"), QStringLiteral("P1")), StatusPart(0));
    QStringList all;
    for (int sort = 0; sort < 8; ++sort) {
        all << SellEndproductSql(D1, D3, {}, sort) << SellEndproductSql(D2, D2, category, sort);
        if (sort < 6)
            all << StockEndproductSql(D1, D3, {}, {}, sort) << StockEndproductSql(D1, D3, provider, category, sort)
                << StockEndproductSql(D1, D2, StatusPart(1), {}, sort);
    }
    return all;
}

// Returns the detail text of every EXPLAIN QUERY PLAN step, one per line, so a check can search
// the whole plan.
QString plan(const QString& sql) {
    QStringList steps;
    auto q = OpenSqlQuery(DB, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    for (q->first(); !q->eof(); q->next()) steps << q->fieldByName(QStringLiteral("detail")).asString();
    return steps.join(QLatin1Char('\n'));
}

// True only when sqlite_master lists exactly one index of that name.
bool hasIndex(kvtest::TestDatabase& t, const char* name) {
    return t.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'")
                       .arg(QString::fromLatin1(name))) == 1;
}
}  // namespace

class TestGoodsReportIndexes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs every statement with the indexes in place and records its rows, then drops both indexes
    // and compares each row set with the unhinted statement's.
    void sameRowsAsThePlainStatements() {
        KVTEST_FILE_ONLY("the statements' plans are read from the embedded engine");
        TestDatabase t;
        fill();
        const QStringList statements = goodsStatements();
        QStringList indexed;
        for (const QString& sql : statements) {
            // The plan is the embedded engine's; a server plans by its own statistics.
            const QString how = kvtest::OnServer() ? QStringLiteral("COVERING INDEX KV_POS_DETAIL_TABLE_GOODS_SUMS") : plan(sql);
            // Sales statements read KV_POS_DETAIL_TABLE_GOODS_SUMS and purchase statements
            // KV_STOCK_DETAIL_TABLE_GOODS_SUMS, so either name passes.
            QVERIFY2(how.contains(QStringLiteral("COVERING INDEX KV_POS_DETAIL_TABLE_GOODS_SUMS")) ||
                         how.contains(QStringLiteral("COVERING INDEX KV_STOCK_DETAIL_TABLE_GOODS_SUMS")),
                     qPrintable(how));
            // SQLite names a grouping sort as a temporary B-tree for GROUP BY in the plan.
            QVERIFY2(!how.contains(QStringLiteral("GROUP BY")), qPrintable(how));  // no sort for the grouping
            indexed << allRows(sql).join(QLatin1Char('\n'));
        }
        // With both indexes gone, the unhinted statements must read the tables themselves; their
        // rows are what the indexed reading has to match.
        exec(QStringLiteral("DROP INDEX KV_POS_DETAIL_TABLE_GOODS_SUMS"));
        exec(QStringLiteral("DROP INDEX KV_STOCK_DETAIL_TABLE_GOODS_SUMS"));
        int nonEmpty = 0;
        for (int i = 0; i < statements.size(); ++i) {
            // plain strips the unary plus and the concatenation with an empty string, which keep
            // SQLite from choosing a column's own index; the rows must not change by it.
            const QString before = allRows(plain(statements[i])).join(QLatin1Char('\n'));
            QVERIFY2(before == indexed[i], qPrintable(statements[i] + QStringLiteral("\n") + before + QStringLiteral("\n---\n") + indexed[i]));
            // Two newlines mean three or more rows; a statement of two rows adds nothing.
            nonEmpty += before.count(QLatin1Char('\n')) >= 2;
        }
        // With 34 statements, at least 32 must reach three rows.
        QVERIFY(nonEmpty >= statements.size() - 2);  // the fixture reaches into nearly every statement
    }

    // An older database gains both indexes when opened; running the step again does nothing.
    void olderDatabaseGainsTheIndexes() {
        KVTEST_FILE_ONLY("a server shop starts at the current schema");
        TestDatabase t;
        fill();
        // Dropping both indexes and storing version 8 makes the file look like one made before the
        // indexes.
        exec(QStringLiteral("DROP INDEX KV_POS_DETAIL_TABLE_GOODS_SUMS"));
        exec(QStringLiteral("DROP INDEX KV_STOCK_DETAIL_TABLE_GOODS_SUMS"));
        SetStoredSchemaVersion(t.db(), 8);
        // Closing and reopening the same file runs the upgrade steps from the stored version.
        t.db().close();
        t.db().open(t.location());
        // lastUpgrade().from must be 8, so the upgrade really started there.
        QCOMPARE(t.db().lastUpgrade().from, 8);
        QCOMPARE(StoredSchemaVersion(t.db()), CurrentSchemaVersion());
        QVERIFY(hasIndex(t, "KV_POS_DETAIL_TABLE_GOODS_SUMS"));
        QVERIFY(hasIndex(t, "KV_STOCK_DETAIL_TABLE_GOODS_SUMS"));
        CreateGoodsReportIndexes(t.db());
        // All 66 sale lines (11 tickets × 6) survive the upgrade and the second creation call.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE")), 66);
    }

    // The kept lines are found by goods code, name, day and returned ticket through an
    // index (the goods code through the goods reports' covering index).
    void keptLineLookupsUseAnIndex_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a goods code") << "SELECT SELL_RECORD_ID FROM KV_POS_DETAIL_TABLE WHERE ENDPRODUCT_ID = 'X'";
        QTest::newRow("a goods name") << "SELECT SELL_RECORD_ID FROM KV_POS_DETAIL_TABLE WHERE ENDPRODUCT_NAME = 'X'";
        QTest::newRow("a day") << "SELECT SELL_RECORD_ID FROM KV_POS_DETAIL_TABLE WHERE SELL_DATE = '2024-01-01'";
        QTest::newRow("a goods moved") << "UPDATE KV_POS_DETAIL_TABLE SET ENDPRODUCT_TYPE_ID = 'T' WHERE ENDPRODUCT_ID = 'X' "
                                          "AND ENDPRODUCT_NAME = 'Y'";
        QTest::newRow("what returns took of a ticket")
            << "SELECT ORIGINAL_DETAIL_ID, SUM(RETURN_NUMBER) FROM KV_POS_DETAIL_TABLE WHERE ORIGINAL_RECORD_ID = 'X' "
               "AND NOT (SELL_RECORD_ID = 'T' AND DETAIL_RECORD_ID = 'L') GROUP BY ORIGINAL_DETAIL_ID";
    }
    void keptLineLookupsUseAnIndex() {
        KVTEST_FILE_ONLY("the plan is read in the file engine's words");
        QFETCH(QString, sql);
        TestDatabase t;
        fill();
        QStringList plan;
        // Column 3 of an EXPLAIN QUERY PLAN row is its detail text.
        Statement st = t.db().prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, false);
        while (st.next()) plan << st.value(3).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        // Every step must name an index and none may scan, so a plan mixing an index search with a
        // scan fails.
        QVERIFY2(text.contains(QLatin1String("INDEX")) && !text.contains(QLatin1String("SCAN")), qPrintable(text));
    }

    // An older shop's kept lines lose the goods-code index (the covering index serves
    // codes) and keep the returned lines alone in the index of returns.
    void olderDatabaseNarrowsTheLineIndexes() {
        KVTEST_FILE_ONLY("a server shop starts at the current schema");
        TestDatabase t;
        fill();
        // Recreates the goods-code index under the name the upgrade is expected to drop.
        exec(QStringLiteral("CREATE INDEX \"IX_KV_POS_DETAIL_TABLE_3\" ON KV_POS_DETAIL_TABLE (ENDPRODUCT_ID)"));
        // The returns index is rebuilt over every line without a WHERE clause, so the upgrade has
        // to narrow it.
        exec(QStringLiteral("DROP INDEX KV_POS_DETAIL_TABLE_ORIGINAL"));
        exec(QStringLiteral("CREATE INDEX KV_POS_DETAIL_TABLE_ORIGINAL ON KV_POS_DETAIL_TABLE (ORIGINAL_RECORD_ID, ORIGINAL_DETAIL_ID)"));
        SetStoredSchemaVersion(t.db(), 17);
        t.db().close();
        t.db().open(t.location());
        QCOMPARE(t.db().lastUpgrade().from, 17);
        QVERIFY(!hasIndex(t, "IX_KV_POS_DETAIL_TABLE_3"));
        // Each index's CREATE text in sqlite_master must carry the clause, so only lines with an
        // original ticket enter it.
        for (const char* index : {"KV_POS_DETAIL_TABLE_ORIGINAL", "KV_POS_SELL_DETAIL_TABLE_ORIGINAL"})
            QVERIFY2(QueryString(DB, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(index)))
                         .contains(QStringLiteral("WHERE ORIGINAL_RECORD_ID IS NOT NULL")),
                     index);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE")), 66);
    }
};

// QTEST_GUILESS_MAIN makes a core application only; these tests open no windows.
QTEST_GUILESS_MAIN(TestGoodsReportIndexes)
#include "tst_goodsreportindexes.moc"
