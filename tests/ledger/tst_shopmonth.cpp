// The shop-month ledger (ShopMonth.h) at the size CI runs: a seeded week of tickets,
// purchases and settlements, every figure the owner reads compared with what the events
// say it must be. KVSHOP_LEDGER="seed,days,tickets,documents" runs another month, the
// issue's "1,30,150,20" for one; bench_shop_month times it. KVSHOP_LEDGER_PRINTS keeps
// the prints it read.
#include "PdfText.h"
#include "ShopMonth.h"
#include "TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvtest;

class TestShopMonth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFigureAgreesWithTheEvents_data() {
        QTest::addColumn<quint32>("seed");
        const MonthPlan plan = MonthPlan::fromEnvironment();
        QTest::addRow("seed %u", plan.seed) << plan.seed;
        if (qEnvironmentVariableIsEmpty("KVSHOP_LEDGER")) QTest::addRow("seed %u", plan.seed + 1) << plan.seed + 1;
    }
    void everyFigureAgreesWithTheEvents() {
        QFETCH(quint32, seed);
        if (!CanReadPdf()) QSKIP("pdftotext (poppler-utils) is not installed: the prints cannot be read back");
        MonthPlan plan = MonthPlan::fromEnvironment();
        plan.seed = seed;
        TestDatabase shop;
        // KVSHOP_LEDGER_PRINTS keeps the month's PDFs and workbooks in a folder to look at.
        QTemporaryDir prints;
        const QString folder = qEnvironmentVariable("KVSHOP_LEDGER_PRINTS", prints.path());
        QDir().mkpath(folder);
        const MonthResult r = RunShopMonth(plan, folder);
        qInfo("seed %u, %d days x %d tickets, %d documents: %d events, %d tickets paid, %d figures compared in %.1f s", plan.seed,
              plan.days, plan.tickets, plan.documents, r.events, r.ticketsPaid, r.figures, r.seconds);
        QVERIFY2(r.difference.isEmpty(), qPrintable(r.report()));
        QVERIFY(r.figures > 1000);
    }
};

QTEST_MAIN(TestShopMonth)
#include "tst_shopmonth.moc"
