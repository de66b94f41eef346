// The cashier's goods look-up through the name index gives exactly the rows of the
// plain statement, for texts of every length, literal quotes and wildcards, and
// follows the goods table as names are added, changed and deleted.
#include "TestDatabase.h"
#include "data/GoodsLookup.h"
#include "data/SqlText.h"

#include <QtTest>

using namespace kv;
using kvtest::TestDatabase;

namespace {

void addGoods(Database& db, const QString& code, const QString& name) {
    db.execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,SELL_PRICE) "
                              "VALUES(:R,:C,:N,2.5)"),
               {{QStringLiteral("R"), QStringLiteral("C") + code}, {QStringLiteral("C"), code}, {QStringLiteral("N"), name}});
}

QStringList keys(const QList<GoodsForSale>& rows) {
    QStringList k;
    for (const auto& g : rows) k << g.code + QLatin1Char('|') + g.name;
    return k;
}

// The statement as the sales screen writes it, for texts without wildcards.
QStringList plainStatement(Database& db, const QString& text) {
    Statement st = db.prepare(QStringLiteral("SELECT ENDPRODUCT_ID, ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE  WHERE ((ENDPRODUCT_ID = ") +
                              Quoted(text) + QStringLiteral(") OR (ENDPRODUCT_NAME LIKE '%") + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
                              QStringLiteral("%')) ORDER BY ENDPRODUCT_NAME"));
    QStringList k;
    while (st.next()) k << st.value(0).toString() + QLatin1Char('|') + st.value(1).toString();
    return k;
}

void fill(Database& db) {
    addGoods(db, QStringLiteral("6901234567892"), QStringLiteral("可口可乐 330ml"));
    addGoods(db, QStringLiteral("6901234567908"), QStringLiteral("百事可乐"));
    addGoods(db, QStringLiteral("6920000000017"), QStringLiteral("可乐"));
    addGoods(db, QStringLiteral("6920000000024"), QStringLiteral("蒙牛纯牛奶"));
    addGoods(db, QStringLiteral("6920000000031"), QStringLiteral("伊利牛奶 250ml"));
    addGoods(db, QStringLiteral("1001"), QStringLiteral("O'Brien's 薯片"));
    addGoods(db, QStringLiteral("1002"), QStringLiteral("100%橙汁"));
    addGoods(db, QStringLiteral("1003"), QStringLiteral("A_B 饼干"));
    addGoods(db, QStringLiteral("1004"), QStringLiteral("含6901234567892的赠品"));  // a name holding another's code
    addGoods(db, QStringLiteral("1005"), QStringLiteral("cola"));
}

}  // namespace

class TestGoodsLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameRowsAsThePlainStatement_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::newRow("one character") << "奶" << 2;
        QTest::newRow("two characters") << "可乐" << 3;
        QTest::newRow("three characters") << "纯牛奶" << 1;
        QTest::newRow("thirteen digits") << "6901234567892" << 2;
        QTest::newRow("code only") << "1003" << 1;
        QTest::newRow("case matters") << "Cola" << 0;
        QTest::newRow("no match") << "酱油" << 0;
    }
    void sameRowsAsThePlainStatement() {
        QFETCH(QString, text);
        QFETCH(int, rows);
        TestDatabase t;
        fill(t.db());
        const QStringList found = keys(LookupGoodsForSale(t.db(), text));
        QCOMPARE(found, plainStatement(t.db(), text));
        QCOMPARE(found, keys(LookupGoodsForSaleByScan(t.db(), text)));
        QCOMPARE(found.size(), rows);
    }

    // Read a page at a time, the look-up gives the same rows in the same order, each once,
    // names repeated across pages included; the count agrees; narrowing keeps the rows
    // whose code or name also holds the second text, as typed.
    void pagesAndCounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("narrow");
        QTest::addColumn<int>("rows");
        QTest::newRow("two characters") << "可乐" << "" << 23;
        QTest::newRow("three characters") << "可口可" << "" << 21;
        QTest::newRow("narrowed by a code") << "可乐" << "69012" << 2;
        QTest::newRow("narrowed by a name") << "可乐" << "百事" << 1;
        QTest::newRow("narrowed by a quote") << "可乐" << "'" << 20;
        QTest::newRow("narrowed to nothing") << "可乐" << "%" << 0;
    }
    void pagesAndCounts() {
        QFETCH(QString, text);
        QFETCH(QString, narrow);
        QFETCH(int, rows);
        TestDatabase t;
        fill(t.db());
        for (int i = 0; i < 20; ++i) addGoods(t.db(), QStringLiteral("77%1").arg(i), QStringLiteral("可口可乐'同名"));
        QStringList all = keys(LookupGoodsForSale(t.db(), text));
        if (!narrow.isEmpty())
            all.erase(std::remove_if(all.begin(), all.end(), [&](const QString& k) { return !k.contains(narrow); }), all.end());
        QCOMPARE(CountGoodsForSale(t.db(), text, narrow), rows);
        QStringList paged;
        for (int offset = 0; offset < rows + 7; offset += 7) paged += keys(GoodsForSalePage(t.db(), text, narrow, offset, 7));
        QCOMPARE(paged.size(), rows);
        QCOMPARE(QSet<QString>(paged.begin(), paged.end()).size(), rows);  // no row twice
        std::sort(all.begin(), all.end());
        QStringList sorted = paged;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, all);
        // In the look-up's order: by name.
        for (int i = 1; i < paged.size(); ++i) QVERIFY(paged[i - 1].section('|', 1) <= paged[i].section('|', 1));
    }

    void typedWildcardsAndQuotesAreLiteral_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "%" << QStringList{"1002|100%橙汁"};
        QTest::newRow("underscore") << "_" << QStringList{"1003|A_B 饼干"};
        QTest::newRow("quote") << "O'B" << QStringList{"1001|O'Brien's 薯片"};
        QTest::newRow("double quote") << "\"可" << QStringList{};
        QTest::newRow("percent in three") << "0%橙" << QStringList{"1002|100%橙汁"};
    }
    void typedWildcardsAndQuotesAreLiteral() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TestDatabase t;
        fill(t.db());
        QCOMPARE(keys(LookupGoodsForSale(t.db(), text)), found);
    }

    void indexFollowsTheGoodsTable() {
        TestDatabase t;
        fill(t.db());
        t.db().execute(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NAME = '雪碧 330ml' WHERE ENDPRODUCT_ID = '6901234567892'"));
        QCOMPARE(keys(LookupGoodsForSale(t.db(), QStringLiteral("330ml"))), QStringList{"6901234567892|雪碧 330ml"});
        QCOMPARE(keys(LookupGoodsForSale(t.db(), QStringLiteral("可口可"))), QStringList());
        t.db().execute(QStringLiteral("DELETE FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = '6901234567892'"));
        QCOMPARE(keys(LookupGoodsForSale(t.db(), QStringLiteral("330ml"))), QStringList());
        // Packing may renumber rows; the index is filled again after it. The server keeps
        // its own trigram index; what follows is the file's.
        if (kvtest::OnServer()) return;
        t.db().execute(QStringLiteral("VACUUM"));
        if (!GoodsNameIndexIsSound(t.db())) RebuildGoodsNameIndex(t.db());
        QVERIFY(GoodsNameIndexIsSound(t.db()));
        QCOMPARE(keys(LookupGoodsForSale(t.db(), QStringLiteral("250ml"))), QStringList{"6920000000031|伊利牛奶 250ml"});
        // A name changed behind the triggers' back is noticed.
        t.db().execute(QStringLiteral("DROP TRIGGER GOODS_NAME_INDEX_UPDATE"));
        t.db().execute(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NAME = '豆浆' WHERE ENDPRODUCT_ID = '1005'"));
        QVERIFY(!GoodsNameIndexIsSound(t.db()));
    }
};

QTEST_GUILESS_MAIN(TestGoodsLookup)
#include "tst_goodslookup.moc"
