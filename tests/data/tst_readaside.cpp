// A long read beside the program: the rows and columns a plain read gives, the wait
// hook heard while it runs, and a read the user stops ends at once with a silent
// cancel, the second connection fit for the next read.
#include "TestDatabase.h"
#include "data/Errors.h"
#include "data/Query.h"
#include "data/ReadAside.h"
#include "data/SqlFunctions.h"

#include <QtTest>

using namespace kv;
using kvtest::TestDatabase;

namespace {

// Counts to a number far too large to finish while a test waits (minutes on either engine).
const QString kEndless = QStringLiteral("WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 2000000000) "
                                        "SELECT COUNT(*) AS N FROM C");

// The hook while it lives.
struct Hook {
    explicit Hook(ReadWaitHook h) : previous(SetReadWaitHook(std::move(h))) {}
    ~Hook() { SetReadWaitHook(std::move(previous)); }
    ReadWaitHook previous;
};

}  // namespace

class TestReadAside : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameRowsAsAPlainRead() {
        TestDatabase t;
        for (int i = 0; i < 250; ++i)
            QVERIFY(ExecSql(QString::fromUtf8(kDatabaseName),
                            QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER,NOTE) VALUES('U%1',%2,'O''听')")
                                .arg(i, 3, 10, QLatin1Char('0'))
                                .arg(i % 5)));
        const QString sql = QStringLiteral("SELECT ENDPRODUCT_UNIT,DECIMAL_NUMBER,NOTE,DECIMAL_NUMBER * 2 AS TWICE FROM "
                                           "KV_ENDPRODUCT_UNIT_TABLE WHERE DECIMAL_NUMBER >= :D ORDER BY ENDPRODUCT_UNIT");
        int waits = 0;
        Hook hook([&](const std::function<bool()>& done, const std::function<void()>&) {
            ++waits;
            while (!done()) QTest::qWait(1);
        });
        const RowsRead aside = ReadAside(t.db(), sql, true, {{QStringLiteral("D"), 2}});
        QCOMPARE(waits, 1);
        TQuery plain;
        plain.setSql(sql);
        plain.setParam(QStringLiteral("D"), 2);
        plain.open();
        QCOMPARE(aside.names, plain.fieldNames());
        QCOMPARE(aside.rows.size(), plain.recordCount());
        QCOMPARE(aside.rows.size(), 150);
        QVERIFY(aside.columns[0] && QLatin1String(aside.columns[0]->name) == QLatin1String("ENDPRODUCT_UNIT"));
        QVERIFY(!aside.columns[3]);  // an expression
        for (int r = 0; r < plain.recordCount(); ++r)
            for (int c = 0; c < plain.fieldCount(); ++c) QCOMPARE(ValueText(aside.rows[r][c]), ValueText(plain.valueAt(r, c)));
        // A query that reads aside gives the same list.
        TQuery q;
        q.readAside = true;
        q.setSql(sql);
        q.setParam(QStringLiteral("D"), 2);
        q.open();
        QCOMPARE(waits, 2);
        QCOMPARE(q.recordCount(), 150);
        QCOMPARE(q.fieldByName(QStringLiteral("NOTE")).asString(), QStringLiteral("O'听"));
    }

    void stoppedReadEndsSilently() {
        TestDatabase t;
        bool stopped = false;
        Hook hook([&](const std::function<bool()>& done, const std::function<void()>& stop) {
            QTest::qWait(50);
            stop();
            stopped = true;
            while (!done()) QTest::qWait(5);
        });
        bool aborted = false;
        try {
            ReadAside(t.db(), kEndless, false, {});
        } catch (const Abort&) {
            aborted = true;
        }
        QVERIFY(stopped);
        QVERIFY(aborted);
        // The second connection reads on.
        SetReadWaitHook({});
        const RowsRead next = ReadAside(t.db(), QStringLiteral("SELECT COUNT(*) AS N FROM SYS_USER_TABLE"), false, {});
        QCOMPARE(next.rows.size(), 1);
    }

    void refusedStatementIsAnEngineError() {
        TestDatabase t;
        bool engineError = false;
        try {
            ReadAside(t.db(), QStringLiteral("SELECT NO_SUCH_COLUMN FROM SYS_USER_TABLE"), false, {});
        } catch (const EngineError&) {
            engineError = true;
        }
        QVERIFY(engineError);
    }
};

QTEST_MAIN(TestReadAside)
#include "tst_readaside.moc"
