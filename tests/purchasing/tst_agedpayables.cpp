// Aged payables: the buckets at their edges (30/31, 60/61, 90/91 days), documents that
// do not owe left out, and the provider's statement with each document's age, printed
// from the window by keys.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/DataSet.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "printing/PrevFormUnit.h"
#include "purchasing/AgedPayablesFormUnit.h"
#include "purchasing/AgedPayablesLogic.h"

#include <QPushButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
const QDate Day(2026, 12, 31);

void payable(const QString& record, const QString& provider, int daysOld, double should, double paid, const QString& status = "已审核",
             const QString& plan = QStringLiteral("应付帐款")) {
    const QString name = provider == QLatin1String("P1") ? QStringLiteral("王'记批发") : QStringLiteral("果园");
    // The tenth value goes in through a second arg() call because one multi-argument arg() fills
    // only %1 to %9; the amount owed is always should minus paid, so 10 + 2 and 10 gives 2.
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,PLAN_TYPE,BILL_DATE,PROVIDER_ID,"
                                       "PROVIDER_NAME,STATUS,STOCK_SHOULD_MONEY,STOCK_ALREADY_MONEY,STOCK_OWE_MONEY,INVOICE_ID) VALUES(%1,%1,"
                                       "'商品采购入库单',%2,%3,%4,%5,%6,%7,%8,%9,%10)")
                            .arg(Quoted(record), Quoted(plan), DateLiteral(Day.addDays(-daysOld)), Quoted(provider), Quoted(name),
                                 Quoted(status), QString::number(should), QString::number(paid), QString::number(should - paid))
                            .arg(Quoted(QStringLiteral("F") + record))));
}

// P1 owes 1, 2, 4, 8, 16, 32 and 64 on documents 0, 30, 31, 60, 61, 90 and 91 days
// old; P2 owes 100 at 45 days. Left out: paid in full, unverified, dated after the
// day, a receivable.
void ledger() {
    const int ages[] = {0, 30, 31, 60, 61, 90, 91};
    // Each P1 document owes a distinct power of two (1, 2, 4, … 64), so any bucket sum shows
    // exactly which documents it holds: for example, 12 can only be 4 + 8, the 31- and 60-day
    // documents.
    for (int i = 0; i < 7; ++i) payable(QStringLiteral("B%1").arg(i), QStringLiteral("P1"), ages[i], 10 + (1 << i), 10);
    payable(QStringLiteral("C1"), QStringLiteral("P2"), 45, 100, 0);
    // X1 to X4 each owe 50 if counted, so any of them leaking in would move P1's total off 127.
    payable(QStringLiteral("X1"), QStringLiteral("P1"), 10, 50, 50);
    payable(QStringLiteral("X2"), QStringLiteral("P1"), 10, 50, 0, QStringLiteral("未审核"));
    // A negative age dates the document after the day: here 2027-01-05, five days after Day.
    payable(QStringLiteral("X3"), QStringLiteral("P1"), -5, 50, 0);
    payable(QStringLiteral("X4"), QStringLiteral("P1"), 10, 50, 0, QStringLiteral("已审核"), QStringLiteral("应收帐款"));
}

// Builds one "PROVIDER:cell,cell" string per row in the order the query returns. 'g' with 10
// digits prints 3.0 as "3" and -20.0 as "-20", so the expected strings carry no trailing zeros.
QStringList rows(const QString& sql, const QStringList& columns) {
    QStringList out;
    auto q = OpenSqlQuery(DB, sql);
    for (q->first(); !q->eof(); q->next()) {
        QStringList cells;
        for (const QString& c : columns) cells << QString::number(q->fieldByName(c).asFloat(), 'g', 10);
        out << q->fieldByName(QStringLiteral("PROVIDER_ID")).asString() + QLatin1Char(':') + cells.join(QLatin1Char(','));
    }
    return out;
}

// Collects only Text items, page by page in layout order, so counts of a string add up across all
// pages.
QStringList pageTexts(const TReportLayout& layout) {
    QStringList texts;
    for (const TReportPage& p : layout.pages)
        for (const TReportItem& i : p.items)
            if (i.kind == TReportItem::Text) texts << i.text;
    return texts;
}
// Sends the key to whatever widget has focus, so each test must put focus where it means the key
// to land.
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
}  // namespace

class TestAgedPayables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and fixes the user, store and today's date to Day, so window
    // defaults and report headers are the same on every run.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("张三");
        AppStoreName = QStringLiteral("丰和超市");
        AppToday = Day.toString(Qt::ISODate);
    }

    void bucketEdges_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("bucket");
        // Pairs of days and expected bucket. Each boundary is tried on both sides, and future
        // dates (-3) fall into the first bucket like a document of age 0.
        const int cases[][2] = {{-3, 0}, {0, 0}, {30, 0}, {31, 1}, {60, 1}, {61, 2}, {90, 2}, {91, 3}, {400, 3}};
        for (const auto& c : cases) QTest::addRow("%d days", c[0]) << c[0] << c[1];
    }
    void bucketEdges() {
        QFETCH(int, days);
        QFETCH(int, bucket);
        QCOMPARE(AgeBucket(days), bucket);
    }

    void bucketsByProvider() {
        TestDatabase t;
        ledger();
        const QStringList cols{"OWE_0_30", "OWE_31_60", "OWE_61_90", "OWE_OVER_90", "OWE_TOTAL"};
        // On Day, P1 has 0-30: 1+2=3, 31-60: 4+8=12, 61-90: 16+32=48, over 90: 64, total 127; P2's
        // 100 at 45 days sits in 31-60.
        QCOMPARE(rows(AgedPayablesSql(Day), cols), (QStringList{"P1:3,12,48,64,127", "P2:0,100,0,0,100"}));
        // A day later every document is a day older: 30 moves to 31-60, 60 and 90 on.
        QCOMPARE(rows(AgedPayablesSql(Day.addDays(1)), cols), (QStringList{"P1:1,6,24,96,127", "P2:0,100,0,0,100"}));
    }

    // The statement lists P1's owing documents oldest first; its age column says the
    // bucket of each, its total the amount owed.
    void providerStatement() {
        TestDatabase t;
        ledger();
        TKVQuery q;
        q.setSql(ProviderStatementSql(QStringLiteral("P1"), QStringLiteral("王'记批发"), Day));
        q.open();
        // Only P1's seven B documents owe on the day. The query opens on its first row, the 91-day
        // B6, so oldest comes first.
        QCOMPARE(q.recordCount(), 7);
        QCOMPARE(q.fieldByName(QStringLiteral("BILL_ID")).asString(), QStringLiteral("B6"));
        QCOMPARE(q.fieldByName(QStringLiteral("INVOICE_ID")).asString(), QStringLiteral("FB6"));
        const QStringList texts = pageTexts(LayoutReport(ProviderStatementReport(QStringLiteral("P1"), QStringLiteral("王'记批发"), Day), q));
        QVERIFY(texts.contains(QStringLiteral("厂商应付帐款对帐单")));
        QVERIFY(texts.contains(QStringLiteral("厂商：王'记批发（P1）  截止日期：2026-12-31")));
        // Ages 91 / 61, 90 / 31, 60 / 0, 30 give one, two, two and two age labels.
        QCOMPARE(texts.count(QStringLiteral("90天以上")), 1);
        QCOMPARE(texts.count(QStringLiteral("61-90天")), 2);
        QCOMPARE(texts.count(QStringLiteral("31-60天")), 2);
        QCOMPARE(texts.count(QStringLiteral("0-30天")), 2);
        QVERIFY2(texts.contains(QStringLiteral("127.00")), qPrintable(texts.join('|')));
    }

    // Stock-in 400 with 150 paid, a return of 20 verified: the provider is owed 230, in
    // the aged payables and on its statement, where the return stands as -20. Once the
    // provider refunds it, 250 again.
    void verifiedReturnsNetThePayable() {
        TestDatabase t;
        // %1 picks the STOCK or RETURN money columns, so one template writes both the stock-in and
        // the return.
        const QString sql = QStringLiteral(
            "INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,PLAN_TYPE,BILL_DATE,PROVIDER_ID,PROVIDER_NAME,STATUS,"
            "%1_SHOULD_MONEY,%1_ALREADY_MONEY,%1_OWE_MONEY) VALUES(%2,%2,%3,%4,%5,'P1','果园','已审核',%6,%7,%8)");
        // The five string arguments fill %1 to %5; each following arg() fills the lowest remaining
        // marker, %6, %7, then %8.
        QVERIFY(ExecSql(DB, sql.arg("STOCK", "'B1'", "'商品采购入库单'", "'应付帐款'", DateLiteral(Day.addDays(-40)))
                                .arg(400).arg(150).arg(250)));
        QVERIFY(ExecSql(DB, sql.arg("RETURN", "'C1'", "'商品采购退货单'", "'应收帐款'", DateLiteral(Day.addDays(-3)))
                                .arg(20).arg(0).arg(20)));
        const QStringList cols{"OWE_0_30", "OWE_31_60", "OWE_61_90", "OWE_OVER_90", "OWE_TOTAL"};
        // The 3-day-old return lands in 0-30 as -20 and the 40-day stock-in in 31-60 as 250,
        // netting 230.
        QCOMPARE(rows(AgedPayablesSql(Day), cols), (QStringList{"P1:-20,250,0,0,230"}));
        TKVQuery q;
        q.setSql(ProviderStatementSql(QStringLiteral("P1"), QStringLiteral("果园"), Day));
        q.open();
        QCOMPARE(q.recordCount(), 2);
        q.last();
        QCOMPARE(q.fieldByName(QStringLiteral("BILL_ID")).asString(), QStringLiteral("C1"));
        QCOMPARE(q.fieldByName(QStringLiteral("STOCK_SHOULD_MONEY")).asFloat(), -20.0);
        QCOMPARE(q.fieldByName(QStringLiteral("STOCK_OWE_MONEY")).asFloat(), -20.0);
        const QStringList texts = pageTexts(LayoutReport(ProviderStatementReport(QStringLiteral("P1"), QStringLiteral("果园"), Day), q));
        QVERIFY2(texts.contains(QStringLiteral("230.00")), qPrintable(texts.join('|')));
        // With the return settled its owed amount is 0, so only the stock-in's 250 remains.
        QVERIFY(ExecSql(DB, QStringLiteral("UPDATE KV_STOCK_MASTER_TABLE SET RETURN_ALREADY_MONEY = 20, RETURN_OWE_MONEY = 0 WHERE "
                                           "BILL_RECORD_ID = 'C1'")));
        QCOMPARE(rows(AgedPayablesSql(Day), cols), (QStringList{"P1:0,250,0,0,250"}));
    }

    // The window: the day typed and Enter, F11 the statement of the provider under the cursor.
    void windowPrintsTheStatement() {
        TestDatabase t;
        ledger();
        QVERIFY(kvtest::GrantProgram(AppUserId, QStringLiteral("数据统计报表"), QStringLiteral("应付帐款帐龄分析报表")));
        // Records every message box shown while it lives; the check after F11 expects none.
        RecordMessages rec;
        auto* w = new TAgedPayablesForm;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // P1 and P2 are the two providers; X1 to X4 add no row of their own.
        QCOMPARE(w->Aged.recordCount(), 2);
        w->EditDay->setFocus();
        w->EditDay->selectAll();
        kvtest::TypeText(w->EditDay, QStringLiteral("2027-01-01"));
        key(Qt::Key_Return);
        // 2027-01-01 is Day plus one, so P1's over-90 column matches the 32 + 64 = 96 traced
        // above, and the cursor is back on P1's row.
        QCOMPARE(w->Aged.fieldByName(QStringLiteral("OWE_OVER_90")).asFloat(), 96.0);
        key(Qt::Key_Down);
        QCOMPARE(w->Aged.fieldByName(QStringLiteral("PROVIDER_ID")).asString(), QStringLiteral("P2"));
        {
            // The script answers the modal option dialog that F11 opens, choosing entry 2 and
            // pressing OK. F11 is sent inside this block so the script is in place while the
            // dialog runs.
            ScopedModalScript s([](QDialog& d) {
                auto& o = dynamic_cast<TSelectOptionForm&>(d);
                o.setChosen(2);
                o.okButton()->click();
            });
            key(Qt::Key_F11);
        }
        QCOMPARE(rec->texts(), QStringList());
        QVERIFY(w->lastPreview());
        const QStringList texts = pageTexts(w->lastPreview()->report());
        QVERIFY(texts.contains(QStringLiteral("厂商：果园（P2）  截止日期：2027-01-01")));
        // C1 is 46 days old on 2027-01-01, hence the 31-60 label.
        QVERIFY2(texts.contains(QStringLiteral("C1")) && texts.contains(QStringLiteral("31-60天")), qPrintable(texts.join('|')));
        // Screenshots are taken only when KVSHOP_SHOTS names a directory.
        if (const QString shots = qEnvironmentVariable("KVSHOP_SHOTS"); !shots.isEmpty()) {
            w->grab().save(shots + QStringLiteral("/agedpayables.png"));
            w->lastPreview()->resize(1000, 700);
            w->lastPreview()->grab().save(shots + QStringLiteral("/agedpayables-statement.png"));
        }
        // The preview is closed before its window is closed and deleted.
        w->lastPreview()->close();
        w->close();
        delete w;
    }
};

QTEST_MAIN(TestAgedPayables)
#include "tst_agedpayables.moc"
