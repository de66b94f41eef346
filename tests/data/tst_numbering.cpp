// Numbers for new rows: serials per kind, prefixes and widths, time stamps.
#include "TestDatabase.h"
#include "data/Errors.h"
#include "data/KVQuery.h"
#include "data/Numbering.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

class TestNumbering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the stored BILL_ID values, the kind, prefix and width, and the next number
    // for May 17, 2024. For example, "C" with G0007 and G0012 takes the highest number with prefix
    // G and adds one, giving G0013. "M" puts the month after the prefix, and width 10 counts the
    // characters after CG, so CG2024050001 results. Ids from other months, other years or with
    // letters in the tail do not count.
    void nextSerial_data() {
        QTest::addColumn<QStringList>("stored");  // BILL_ID values already in the table
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        const QString month = QStringLiteral("202405");
        QTest::newRow("C prefix G width 4") << QStringList{"G0007", "G0012"} << "C" << "G" << 4 << "G0013";
        QTest::newRow("C empty table") << QStringList{} << "C" << "G" << 4 << "G0001";
        QTest::newRow("C other prefix ignored") << QStringList{"H0099", "G0002"} << "C" << "G" << 4 << "G0003";
        QTest::newRow("M prefix CG width 10") << QStringList{} << "M" << "CG" << 10 << "CG2024050001";
        QTest::newRow("M continues the month") << QStringList{"CG2024050009", "CG2024040033"} << "M" << "CG" << 10
                                               << "CG2024050010";
        QTest::newRow("Y first of year") << QStringList{"20230000041"} << "Y" << "" << 11 << "20240000001";
        QTest::newRow("Y shared series") << QStringList{"20240000001"} << "Y" << "" << 11 << "20240000002";
        QTest::newRow("D first of day") << QStringList{} << "D" << "" << 12 << "202405170001";
        QTest::newRow("hand-typed letters ignored") << QStringList{"2024AB000001", "20240000003"} << "Y" << "" << 11
                                                    << "20240000004";
        QTest::newRow("only letters: start at 1") << QStringList{"2024ABCDEFG"} << "Y" << "" << 11 << "20240000001";
        Q_UNUSED(month);
    }
    void nextSerial() {
        QFETCH(QStringList, stored);
        QFETCH(QString, kind);
        QFETCH(QString, prefix);
        QFETCH(int, width);
        QFETCH(QString, expected);
        TestDatabase t;
        // Gives each inserted row its own BILL_RECORD_ID (R1, R2, …) beside the BILL_ID under
        // test.
        int n = 0;
        for (const QString& id : stored)
            QVERIFY(ExecSql(QString::fromUtf8(kDatabaseName),
                            QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE) VALUES('%1','R%2','入库')")
                                .arg(id)
                                .arg(++n)));
        // The sixth field is the extra condition, empty here. The last two fields are the month
        // and day that the M, Y and D kinds build on.
        const SerialRequest r{kind, QStringLiteral("BILL_ID"), QStringLiteral("KV_STOCK_MASTER_TABLE"), prefix, width, {},
                              QStringLiteral("202405"), QStringLiteral("20240517")};
        QCOMPARE(NextSerialNumber(r, QString::fromUtf8(kDatabaseName)).value_or(QStringLiteral("<none>")), expected);
    }

    // The serial is found through the column's index (a range from this period's first
    // number to the next period's); the number is the one the plain conditions give:
    // days ending in 9, the last day of a year, a month in December, a year, neighbours
    // of other periods, letters, case and a short tail, and a prefix of Chinese letters
    // (found without the range).
    void serialThroughTheIndex_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("expected");
        // Only 202612190007 lies inside the day. The next and previous days and the two ids
        // shorter than the width are outside the range, so the result is 0007 + 1.
        QTest::newRow("day ending in 9") << QStringList{"202612190007", "202612200001", "202612180099", "20261219", "2026121"}
                                         << "D" << "" << 12 << "20261219" << "202612190008";
        QTest::newRow("last day of the year") << QStringList{"202612310041", "202701010003", "202612300077"} << "D" << ""
                                              << 12 << "20261231" << "202612310042";
        // Lowercase cg, November and next January are all left out, so the serial follows
        // CG2026120009.
        QTest::newRow("December") << QStringList{"CG2026120009", "CG2027010050", "cg2026120077", "CG2026110080"} << "M"
                                  << "CG" << 10 << "20261215" << "CG2026120010";
        QTest::newRow("a year") << QStringList{"20260000041", "20270000001", "2026", "2026ABCDEFG"} << "Y" << "" << 11
                                << "20261215" << "20260000042";
        // As text, 2026121909 sorts after 202612190012, so the short id is the one the next number
        // follows. That gives 0901 rather than 0013.
        QTest::newRow("a short tail counts as text") << QStringList{"202612190012", "2026121909"} << "D" << "" << 12
                                                     << "20261219" << "202612190901";
        // The 2025 id is the year before, so only 入库20260000005 counts.
        QTest::newRow("Chinese prefix") << QStringList{"入库20260000005", "入库20250000009"} << "Y" << "入库" << 11
                                        << "20261215" << "入库20260000006";
    }
    void serialThroughTheIndex() {
        QFETCH(QStringList, stored);
        QFETCH(QString, kind);
        QFETCH(QString, prefix);
        QFETCH(int, width);
        QFETCH(QString, day);
        QFETCH(QString, expected);
        TestDatabase t;
        int n = 0;
        for (const QString& id : stored)
            QVERIFY(ExecSql(QString::fromUtf8(kDatabaseName),
                            QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE) VALUES(%1,'R%2','入库')")
                                .arg(Quoted(id))
                                .arg(++n)));
        // The month is the first six characters of the day, so 20261215 gives 202612.
        const SerialRequest r{kind, QStringLiteral("BILL_ID"), QStringLiteral("KV_STOCK_MASTER_TABLE"), prefix, width, {},
                              day.left(6), day};
        QCOMPARE(NextSerialNumber(r, QString::fromUtf8(kDatabaseName)).value_or(QStringLiteral("<none>")), expected);
    }

    // With width 0 the column counts up as a plain number under the extra condition. PRIOR_ID G001
    // matches 3 and 7, so the result is 8, and row C's 9 is left out. With a condition no row
    // meets, counting starts at 1.
    void serialWithWidthZeroCountsUpTheColumn() {
        TestDatabase t;
        QVERIFY(ExecSql(QString::fromUtf8(kDatabaseName),
                        QStringLiteral("INSERT INTO SYS_COMPANY_TABLE(COMPANY_ID,PRIOR_ID,ORDER_ID) VALUES('A','G001',3),('B','G001',7),('C','X',9)")));
        SerialRequest r{QStringLiteral("C"), QStringLiteral("ORDER_ID"), QStringLiteral("SYS_COMPANY_TABLE"), {}, 0,
                        QStringLiteral("PRIOR_ID = 'G001'"), {}, {}};
        QCOMPARE(*NextSerialNumber(r, QString::fromUtf8(kDatabaseName)), QStringLiteral("8"));
        r.extraCondition = QStringLiteral("PRIOR_ID = 'none'");
        QCOMPARE(*NextSerialNumber(r, QString::fromUtf8(kDatabaseName)), QStringLiteral("1"));
    }

    // A stamp is the prefix plus yyMMddHHmmss. A second request of one prefix at the same moment
    // moves one second on, 093015 to 093016, so the two ids differ.
    void timeStampsNeverRepeat() {
        const QDateTime now(QDate(2024, 5, 17), QTime(9, 30, 15));
        const QString a = TimeStampId(QStringLiteral("BX"), now);
        const QString b = TimeStampId(QStringLiteral("BX"), now);
        QCOMPARE(a, QStringLiteral("BX240517093015"));
        QCOMPARE(b, QStringLiteral("BX240517093016"));
    }

    // A single append fills the fields of every kind in InsertData. Y is the year serial, T is a
    // stamp with prefix R, A is a fixed value, and D is the prefix plus the day serial.
    void insertDataFillsEveryKind() {
        TestDatabase t;
        RecordMessages rec;
        TKVQuery master;
        master.setTableName(QStringLiteral("KV_STOCK_MASTER_TABLE"));
        master.open();
        TKVQuery q;
        q.setTableName(QStringLiteral("KV_STOCK_MASTER_TABLE"));
        // The working date sets the year and day for the Y and D fields: 2024 and 20240517.
        q.setWorkingDate(QStringLiteral("2024-05-17"), QStringLiteral("张三"));
        q.InsertData = {
            {.FieldName = "BILL_ID", .Width = 11, .Kind = "Y"},
            {.FieldName = "BILL_RECORD_ID", .Kind = "T", .Prefix = "R"},
            {.FieldName = "BILL_TYPE", .Label = "单据类别", .Value = "商品采购入库单", .Kind = "A"},
            {.FieldName = "NOTE", .Width = 12, .Kind = "D", .Prefix = "N"},
        };
        q.open();
        q.append();
        QCOMPARE(q.fieldByName("BILL_ID").asString(), QStringLiteral("20240000001"));
        // Only the prefix is checked, since the T value holds the current time.
        QVERIFY(q.fieldByName("BILL_RECORD_ID").asString().startsWith(QLatin1Char('R')));
        QCOMPARE(q.fieldByName("BILL_TYPE").asString(), QStringLiteral("商品采购入库单"));
        QCOMPARE(q.fieldByName("NOTE").asString(), QStringLiteral("N202405170001"));
        // Dropping the unposted row leaves the table empty again for the next append.
        q.cancel();
        // An empty fixed value refuses the new row.
        q.InsertData = {{.FieldName = "BILL_TYPE", .Label = "单据类别", .Kind = "A"}};
        // A kind A entry with no Value makes append throw Abort. The query stays in Browse with no
        // new row.
        QVERIFY_THROWS_EXCEPTION(Abort, q.append());
        QCOMPARE(q.state(), DataSetState::Browse);
        // The warning names the empty value; the failed fill is then an error.
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("单据类别字段需插入的值是空的"), QStringLiteral("数据插入错误")}));
        QCOMPARE(rec->messages[0].kind, MessageKind::Warning);
        QCOMPARE(rec->messages[1].kind, MessageKind::Error);
    }

    // After a Chinese prefix the counter and yearly kinds carry on from the stored tail.
    void serialAfterAChinesePrefixContinues_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("counter") << "C" << "入库0005" << "入库0006";
        QTest::newRow("yearly") << "Y" << "入库20240000041" << "入库20240000042";
    }
    void serialAfterAChinesePrefixContinues() {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QString, next);
        TestDatabase t;
        QVERIFY(ExecSql(QString::fromUtf8(kDatabaseName),
                        QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID) VALUES(%1,'R1')").arg(Quoted(stored))));
        SerialRequest r{kind, QStringLiteral("BILL_ID"), QStringLiteral("KV_STOCK_MASTER_TABLE"), QStringLiteral("入库"),
                        kind == QLatin1String("C") ? 4 : 11, {}, QStringLiteral("202405"), {}};
        QCOMPARE(*NextSerialNumber(r, QString::fromUtf8(kDatabaseName)), next);
    }

    void timeStampsStayUniqueWithoutWaiting() {
        // Other prefixes do not move a stamp.
        const QDateTime past(QDate(2024, 5, 17), QTime(9, 30, 15));
        QCOMPARE(TimeStampId(QStringLiteral("P1"), past), QStringLiteral("P1240517093015"));
        QCOMPARE(TimeStampId(QStringLiteral("P2"), past), QStringLiteral("P2240517093015"));
        // A burst of ids of one prefix in one second: all different, each a time, and
        // nobody waits for the clock (it used to wait up to a second for each).
        QElapsedTimer waited;
        waited.start();
        QSet<QString> seen;
        for (int i = 0; i < 5; ++i) {
            const QString id = TimeStampId(QStringLiteral("Q"));
            QVERIFY(!seen.contains(id));
            seen.insert(id);
            // Dropping the prefix Q and adding the century back must leave a valid yyyyMMddHHmmss
            // time, so each id is still a real time.
            QVERIFY(QDateTime::fromString(QStringLiteral("20") + id.mid(1), QStringLiteral("yyyyMMddHHmmss")).isValid());
        }
        // Five ids must come in under 900 ms, which rules out a wait of a second per repeated
        // stamp.
        QVERIFY2(waited.elapsed() < 900, qPrintable(QString::number(waited.elapsed())));
        // The same prefix in another column does not move on: a ticket "1…" and its line "1…".
        const QDateTime now = QDateTime::currentDateTime().addDays(1);
        // The third argument names the column. Ids of one prefix only move on against earlier ids
        // of that same column, so the ticket and line stamps stay equal.
        const QString ticket = TimeStampId(QStringLiteral("1"), now, QStringLiteral("TICKETS.ID"));
        const QString line = TimeStampId(QStringLiteral("1"), now, QStringLiteral("LINES.ID"));
        QCOMPARE(line, ticket);
        // Ids with a counter of their own take the plain stamp, as often as they like.
        QCOMPARE(TimeStampText(past), QStringLiteral("240517093015"));
    }
};

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(TestNumbering)
#include "tst_numbering.moc"
