// Several till processes sell on one shop while the back office verifies stock-in bills
// and settles the day twice: nothing clashes and nothing is lost.
#include "TestDatabase.h"
#include "TillLoad.h"

#include <QtTest>

using namespace kvtest;

class TestSeveralTills : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tillsSellWhileTheDayIsSettled() {
        TestDatabase db;
        TillLoadPlan plan;  // 4 tills × 15 tickets × 6 lines, 2 settlements, 2 verifies
        const TillLoadResult r = RunTillLoad(db.location(), QStringLiteral(KV_LOADTILL), plan);
        for (const QString& p : r.problems) qWarning().noquote() << p;
        QVERIFY(r.problems.isEmpty());
        QCOMPARE(r.tills.size(), plan.tills);
        for (const TillFigures& t : r.tills) QCOMPARE(t.paid.size(), plan.tickets);
        QCOMPARE(r.settleMs.size(), plan.settlements);
        QCOMPARE(r.verifyMs.size(), plan.verifies);
    }
};

QTEST_GUILESS_MAIN(TestSeveralTills)
#include "tst_severaltills.moc"
