// Old-data deletion per option on one small shop: what goes, what stays (the direct
// payments of later years stay), and a failing statement deleting nothing.
#include "TestDatabase.h"

#include "maintenance/DeleteDataLogic.h"

#include <QtTest>

using namespace kv;

namespace {

// Builds the INSERT from the hash keys. Hash order varies, but placeholders bind by name, so
// columns and values always match. The table name is put into the text as it is.
void row(Database& db, const char* table, const QVariantHash& values) {
    QStringList cols, marks;
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << it.key();
        marks << QLatin1Char(':') + it.key();
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QString::fromLatin1(table), cols.join(','), marks.join(',')), values);
}

// Keys are read as Latin-1 and values as UTF-8, so row data may hold CJK text.
QVariantHash v(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    QVariantHash h;
    for (const auto& [k, val] : pairs) h.insert(QString::fromLatin1(k), QString::fromUtf8(val));
    return h;
}

// Two settlements a day apart in 2025, one in 2024; a ticket whose settlement is gone;
// gifts, stock documents and payments in 2024 and 2025; direct payments ("Z") in both.
void fill(Database& db) {
    // All rows go in one transaction that is committed at the end.
    Transaction tx(db);
    row(db, "KV_SUM_POS_MASTER_TABLE", v({{"SUM_RECORD_ID", "S24"}, {"SUM_DATE", "2024-12-31"}}));
    row(db, "KV_SUM_POS_MASTER_TABLE", v({{"SUM_RECORD_ID", "S1"}, {"SUM_DATE", "2025-03-01"}}));
    row(db, "KV_SUM_POS_MASTER_TABLE", v({{"SUM_RECORD_ID", "S2"}, {"SUM_DATE", "2025-03-02"}}));
    // For each settlement ID there is a settlement detail, a ticket and a ticket line. SX has no
    // settlement, so PSX is a ticket whose settlement is gone.
    for (const char* s : {"S24", "S1", "S2", "SX"}) {
        const QByteArray sell = QByteArray("P") + s;
        row(db, "KV_SUM_POS_DETAIL_TABLE", v({{"DETAIL_RECORD_ID", (QByteArray("D") + s).constData()}, {"SUM_RECORD_ID", s}}));
        row(db, "KV_POS_MASTER_TABLE", v({{"SELL_RECORD_ID", sell.constData()}, {"SUM_RECORD_ID", s}}));
        row(db, "KV_POS_DETAIL_TABLE", v({{"DETAIL_RECORD_ID", (QByteArray("L") + s).constData()}, {"SELL_RECORD_ID", sell.constData()}}));
    }
    row(db, "KV_CLIENT_GIFT_TABLE", v({{"GIFT_ORDER_ID", "G24"}, {"GIFT_DATE", "2024-06-01"}}));
    row(db, "KV_CLIENT_GIFT_TABLE", v({{"GIFT_ORDER_ID", "G25"}, {"GIFT_DATE", "2025-01-01"}}));
    row(db, "KV_STOCK_MASTER_TABLE", v({{"BILL_RECORD_ID", "I24"}, {"BILL_DATE", "2024-05-05"}}));
    row(db, "KV_STOCK_MASTER_TABLE", v({{"BILL_RECORD_ID", "I25"}, {"BILL_DATE", "2025-05-05"}}));
    row(db, "KV_STOCK_DETAIL_TABLE", v({{"DETAIL_RECORD_ID", "24"}, {"BILL_RECORD_ID", "I24"}}));
    row(db, "KV_STOCK_DETAIL_TABLE", v({{"DETAIL_RECORD_ID", "25"}, {"BILL_RECORD_ID", "I25"}}));
    // m24 pays I24 but is dated 2025, and mX pays I99, which does not exist. z24 and z25 are
    // direct payments, with IDs starting with Z.
    row(db, "KV_STOCK_MONEY_TABLE", v({{"MONEY_RECORD_ID", "m24"}, {"BILL_RECORD_ID", "I24"}, {"MONEY_DATE", "2025-02-01"}}));
    row(db, "KV_STOCK_MONEY_TABLE", v({{"MONEY_RECORD_ID", "m25"}, {"BILL_RECORD_ID", "I25"}, {"MONEY_DATE", "2025-06-01"}}));
    row(db, "KV_STOCK_MONEY_TABLE", v({{"MONEY_RECORD_ID", "mX"}, {"BILL_RECORD_ID", "I99"}, {"MONEY_DATE", "2025-06-01"}}));
    row(db, "KV_STOCK_MONEY_TABLE", v({{"MONEY_RECORD_ID", "z24"}, {"BILL_RECORD_ID", "Z240101000000"}, {"MONEY_DATE", "2024-01-01"}}));
    row(db, "KV_STOCK_MONEY_TABLE", v({{"MONEY_RECORD_ID", "z25"}, {"BILL_RECORD_ID", "Z250101000000"}, {"MONEY_DATE", "2025-01-01"}}));
    row(db, "KV_CLIENT_TABLE", v({{"CLIENT_ID", "C1"}}));
    row(db, "BOM_ENDPRODUCT_TABLE", v({{"ENDPRODUCT_ID", "E1"}}));
    tx.commit();
}

// Returns the column's values sorted and joined by commas; an empty table gives an empty string.
QString ids(kvtest::TestDatabase& t, const char* table, const char* column) {
    QStringList list;
    Statement st = t.db().prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(QString::fromLatin1(column), QString::fromLatin1(table)), false);
    while (st.next()) list << st.value(0).toString();
    return list.join(',');
}

}  // namespace

class TestDeleteData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives an option, its input and the IDs expected to remain in each table afterwards.
    void options_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("settlements");
        QTest::addColumn<QString>("tickets");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("gifts");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("members");
        const QString allTickets = QStringLiteral("PS1,PS2,PS24,PSX");
        const QString allLines = QStringLiteral("LS1,LS2,LS24,LSX");
        const QString allPayments = QStringLiteral("m24,m25,mX,z24,z25");
        // Only the settlement dated exactly 03/01/2025, S1, goes with its ticket and line; S24
        // before it and S2 after it stay. The orphan ticket PSX and its line go too.
        QTest::newRow("0 settlement date") << 0 << "03/01/2025" << "S2,S24" << "PS2,PS24" << "LS2,LS24" << "G24,G25"
                                           << "I24,I25" << allPayments << "C1";
        // A date with no settlement deletes only the orphan ticket PSX and its line.
        QTest::newRow("0 date without settlement") << 0 << "07/07/2025" << "S1,S2,S24" << "PS1,PS2,PS24" << "LS1,LS2,LS24"
                                                   << "G24,G25" << "I24,I25" << allPayments << "C1";
        // S24 of 2024 goes with its ticket and line, and so does the orphan PSX; the 2025
        // settlements stay.
        QTest::newRow("1 sales of 2024") << 1 << "2024" << "S1,S2" << "PS1,PS2" << "LS1,LS2" << "G24,G25" << "I24,I25"
                                         << allPayments << "C1";
        QTest::newRow("2 gifts of 2024") << 2 << "2024" << "S1,S2,S24" << allTickets << allLines << "G25" << "I24,I25"
                                         << allPayments << "C1";
        // Payments of documents gone (also of later years, and of documents long gone)
        // go; direct payments only up to the year.
        QTest::newRow("3 stock of 2024") << 3 << "2024" << "S1,S2,S24" << allTickets << allLines << "G24,G25" << "I25"
                                         << "m25,z25" << "C1";
        // Only members go.
        QTest::newRow("4 members") << 4 << "" << "S1,S2,S24" << allTickets << allLines << "G24,G25" << "I24,I25"
                                   << allPayments << "";
        // Every table is emptied, the goods table included, as the count at the end checks.
        QTest::newRow("5 everything") << 5 << "" << "" << "" << "" << "" << "" << "" << "";
    }
    void options() {
        QFETCH(int, option);
        QFETCH(QString, value);
        kvtest::TestDatabase t;
        fill(t.db());
        QCOMPARE(RunDeleteOption(DeleteOption(option), value), QString());
        QTEST(ids(t, "KV_SUM_POS_MASTER_TABLE", "SUM_RECORD_ID"), "settlements");
        QTEST(ids(t, "KV_POS_MASTER_TABLE", "SELL_RECORD_ID"), "tickets");
        QTEST(ids(t, "KV_POS_DETAIL_TABLE", "DETAIL_RECORD_ID"), "lines");
        QTEST(ids(t, "KV_CLIENT_GIFT_TABLE", "GIFT_ORDER_ID"), "gifts");
        QTEST(ids(t, "KV_STOCK_MASTER_TABLE", "BILL_RECORD_ID"), "documents");
        QTEST(ids(t, "KV_STOCK_MONEY_TABLE", "MONEY_RECORD_ID"), "payments");
        QTEST(ids(t, "KV_CLIENT_TABLE", "CLIENT_ID"), "members");
        // The goods row survives every option except 5.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE")), option == 5 ? 0 : 1);
    }

    // The last statement of option 1 fails: the settlement and tickets deleted before stay.
    void failingStatementDeletesNothing() {
        kvtest::TestDatabase t;
        fill(t.db());
        // Without the line table the last statement of option 1 fails. The 2025 settlements and
        // the tickets that were deleted before it come back, and no transaction is left open.
        t.db().execute(QStringLiteral("DROP TABLE KV_POS_DETAIL_TABLE"));
        QCOMPARE(RunDeleteOption(DeleteOption::SalesYear, QStringLiteral("2025")), QStringLiteral("数据删除过程发生错误"));
        QCOMPARE(ids(t, "KV_SUM_POS_MASTER_TABLE", "SUM_RECORD_ID"), QStringLiteral("S1,S2,S24"));
        QCOMPARE(ids(t, "KV_POS_MASTER_TABLE", "SELL_RECORD_ID"), QStringLiteral("PS1,PS2,PS24,PSX"));
        QCOMPARE(t.db().transactionDepth(), 0);
    }

    // Blank or spaces-only input gets one message. Anything other than exactly four digits after
    // trimming gets the other, including text with a quote.
    void years_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString blank = QStringLiteral("必须输入删除数据的年份");
        const QString wrong = QStringLiteral("错误的年份,正确的年份如2000年是:\"2000\"");
        QTest::newRow("empty") << "" << blank;
        QTest::newRow("spaces") << "   " << blank;
        QTest::newRow("two digits") << "24" << wrong;
        QTest::newRow("four, not a number") << "20a4" << wrong;
        QTest::newRow("quote") << "1' OR" << wrong;
        QTest::newRow("five digits") << "20245" << wrong;
        // An empty message means the year is accepted; spaces around the digits are allowed.
        QTest::newRow("good") << "2024" << QString();
        QTest::newRow("good with spaces") << " 2024 " << QString();
    }
    void years() {
        QFETCH(QString, text);
        QTEST(CheckDeleteYear(text), "message");
    }

    void optionTexts() {
        const QStringList texts = DeleteOptionTexts();
        // Six texts, one per option; index 3 is the stock option's text.
        QCOMPARE(texts.size(), 6);
        QCOMPARE(texts[3], QStringLiteral("删除小于等于指定年份的商品进库、出库、收付款资料"));
    }
};

QTEST_GUILESS_MAIN(TestDeleteData)
#include "tst_deletedata.moc"
