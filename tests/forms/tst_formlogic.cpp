// The window-free rules of the document and statistics windows.
#include "TestDatabase.h"
#include "data/KVQuery.h"
#include "forms/AnalyzeLogic.h"
#include "forms/BillLogic.h"

#include <QtTest>

using namespace kv;
using kvtest::TestDatabase;

// Checks the forms' helpers that need no window: when a new detail line counts as entered, the
// statistics heading, the date-range SQL condition, and going back to a remembered row with
// RowBookmark.
class TestFormLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new line counts as entered only by what the user put in: not its number, its
    // link to the document, the stamps or the automatic values.
    void lineHasEntries_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("entered");
        // An empty field name means nothing is set. The line then holds only its hand-set number
        // and date, the master link and the InsertData values, and it must count as not entered.
        QTest::newRow("nothing typed") << "" << QVariant() << false;
        // Text of spaces only is treated as nothing typed, so a blank goods code leaves the line
        // unentered.
        QTest::newRow("blank goods code") << "ENDPRODUCT_ID" << QVariant(QStringLiteral("  ")) << false;
        QTest::newRow("goods code") << "ENDPRODUCT_ID" << QVariant(QStringLiteral("G1")) << true;
        // A numeric 0 still counts as input: what matters is that a value was put in, not whether
        // it is non-zero.
        QTest::newRow("zero quantity") << "STOCK_NUMBER" << QVariant(0) << true;
        QTest::newRow("note") << "NOTE" << QVariant(QStringLiteral("备注")) << true;
        // STOCK_TAX_MONEY is a Kind "A" entry in line.InsertData, so AutomaticLineFields is
        // expected to list it, and a value there does not make the line entered.
        QTest::newRow("automatic tax") << "STOCK_TAX_MONEY" << QVariant(5) << false;
        // EDIT_NAME is not among InsertData's entries, unlike CREATE_NAME. So a value in it is
        // expected to count as entered.
        QTest::newRow("edit stamp") << "EDIT_NAME" << QVariant(QStringLiteral("王")) << true;
    }
    void lineHasEntries() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, entered);
        TestDatabase t;
        // The one-row head query supplies BILL_RECORD_ID 'B1'. It is the master that the detail's
        // :BILL_RECORD_ID parameter and the Kind "B" insert entry read from.
        TKVQuery head;
        head.setSql(QStringLiteral("SELECT 'B1' AS BILL_RECORD_ID"));
        head.open();
        TKVQuery line;
        line.setTableName(QStringLiteral("KV_STOCK_DETAIL_TABLE"));
        line.setSql(QStringLiteral("SELECT * FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = :BILL_RECORD_ID"));
        line.setMaster(&head);
        // The "B" entry copies BILL_RECORD_ID from the head row on append, and the "A" entries
        // fill fixed values. These are the fields AutomaticLineFields should leave out of the
        // check.
        line.InsertData = {
            {.FieldName = "BILL_RECORD_ID", .Value = "BILL_RECORD_ID", .SourceDataSet = &head, .Kind = "B"},
            {.FieldName = "STOCK_TAX_MONEY", .Value = "0", .Kind = "A"},
            {.FieldName = "CREATE_NAME", .Value = "王", .Kind = "A"},
        };
        line.open();
        line.append();
        // The line number and create date are set by hand to show that they alone never make a
        // line entered, as the false rows expect.
        line.fieldByName(QStringLiteral("DETAIL_RECORD_ID")).setValue(1);
        line.fieldByName(QStringLiteral("CREATE_DATE")).setValue(QStringLiteral("2024-05-01"));
        // Confirms that append filled the master link from head before the check runs.
        QCOMPARE(line.fieldByName(QStringLiteral("BILL_RECORD_ID")).asString(), QStringLiteral("B1"));
        if (!field.isEmpty()) line.fieldByName(field).setValue(value);
        // The automatic fields come from the same query's InsertData, so LineHasEntries looks only
        // at the rest.
        QCOMPARE(LineHasEntries(line, AutomaticLineFields(line)), entered);
    }

    // Expected format: "统计范围：", then the category followed by two spaces when one is given, then
    // both dates as yyyy年MM月dd日 joined by " --- ". Month and day are zero-padded, so 2023-12-09
    // gives 2023年12月09日.
    void statisticsHeading_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("heading");
        QTest::newRow("range") << QDate(2024, 5, 1) << QDate(2024, 5, 31) << ""
                               << "统计范围：2024年05月01日 --- 2024年05月31日";
        QTest::newRow("category") << QDate(2023, 12, 9) << QDate(2024, 1, 2) << "饮料"
                                  << "统计范围：饮料  2023年12月09日 --- 2024年01月02日";
    }
    void statisticsHeading() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, category);
        QFETCH(QString, heading);
        QCOMPARE(StatisticsHeading(from, to, category), heading);
    }

    // Both ends are inclusive and quoted as MM/dd/yyyy, so 2024-05-01 becomes '05/01/2024'.
    void dateRangeCondition() {
        QCOMPARE(DateRangeCondition(QStringLiteral("B.BILL_DATE"), QDate(2024, 5, 1), QDate(2024, 12, 31)),
                 QStringLiteral("B.BILL_DATE >= '05/01/2024' AND B.BILL_DATE <= '12/31/2024'"));
    }

    // A remembered row is gone back to once; a row that went meanwhile is ignored.
    void rowBookmark() {
        TestDatabase t;
        TKVQuery q;
        // Three rows, N = 1, 2, 3. recNo counts from 0 here, so the last row is 2.
        q.setSql(QStringLiteral("SELECT 1 AS N UNION SELECT 2 UNION SELECT 3 ORDER BY 1"));
        q.open();
        RowBookmark mark;
        q.last();
        mark.remember(q);
        q.first();
        QVERIFY(mark.goBack(q));
        QCOMPARE(q.recNo(), 2);
        // A mark is used once: after one successful goBack it is no longer pending, and a second
        // goBack fails.
        QVERIFY(!mark.pending() && !mark.goBack(q));
        mark.remember(q);
        // Reopening with a single row takes away the remembered row. goBack then returns false and
        // the cursor stays on row 0.
        q.setSql(QStringLiteral("SELECT 1 AS N"));
        q.open();
        QVERIFY(!mark.goBack(q));
        QCOMPARE(q.recNo(), 0);
    }
};

QTEST_MAIN(TestFormLogic)
#include "tst_formlogic.moc"
