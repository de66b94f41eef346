// Two days of the shop as a user meets them: the first day's tickets settled from the
// settlement window, the second day's by kvshop-admin from a script; then stock and
// member totals moved, and the settled tickets, the settlements and the member's
// spending found in the query windows and printed.
#include "TestDatabase.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "forms/KVChildUnit.h"
#include "printing/PrevFormUnit.h"
#include "settlement/ClientSellQueryFormUnit.h"
#include "controls/KVComboEdit.h"
#include "controls/KVEdit.h"
#include "settlement/SalesQueryFormUnit.h"
#include "settlement/SettlementLogic.h"
#include "settlement/SumPOSFormUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Checks two days of settlement against one fresh test database: ticket writes paid tickets into
// the working sale tables, the settlement window settles the first day, and the kvshop-admin tool
// or an in-process RunSettlement settles the second. The query windows then read the settled
// tables back. Every step depends on the rows and app-wide user values left by the steps before
// it, so the order of the steps matters. admin gives the tool's path relative to the test binary's
// directory.
QString admin() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/tools/kvshop-admin"); }

// A paid ticket as the front desk leaves it: one line per goods (price, quantity), the
// whole-ticket discount given at payment not on any line.
void ticket(Database& db, const QString& id, const QString& type, const QString& day, const QString& status,
            const QString& member, const QList<std::tuple<QString, double, double>>& lines, double paid, int points) {
    // The type text picks the column family: a return ticket fills the RETURN_ columns of both
    // tables, and every other type fills the SELL_ ones.
    const bool ret = type == QStringLiteral("客户退货");
    const QString g = ret ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
    double total = 0;
    int n = 0;
    // Each line adds price × quantity to the total and gets a detail row numbered from 1 again for
    // each ticket. Its discount is 0, so its real money equals its money, and its cost price is
    // 0.6 of the price. For A1, 10 × 2 gives 20 with a cost price of 6.
    for (const auto& [goods, price, number] : lines) {
        total += price * number;
        db.execute(QStringLiteral("INSERT INTO KV_POS_SELL_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,"
                                  "ENDPRODUCT_NAME,ENDPRODUCT_UNIT,%1NUMBER,%1PRICE,%1MONEY,%1KICKBACK_MONEY,%1REAL_MONEY,"
                                  "%1COST_PRICE) VALUES (:L,:T,:G,:G,'个',:N,:P,:M,0,:M,:C)")
                       .arg(g),
                   {{"L", QString::number(++n)}, {"T", id}, {"G", goods}, {"N", number}, {"P", price},
                    {"M", price * number}, {"C", price * 0.6}});
    }
    // The whole-ticket discount is stored only on the master row, as total minus paid. For A1 that
    // is 20 − 18 = 2, with 18 real and nothing owed.
    db.execute(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,SELL_TIME,"
                              "STATUS,CLIENT_ID,SELL_INTEGRAL,%1TOTAL_MONEY,%1KICKBACK_MONEY,%1TOTAL_REAL_MONEY,"
                              "%1TOTAL_OWE_MONEY) VALUES (:I,:I,:K,:D,'10:00:00',:S,:C,:P,:T,:X,:R,0)")
                   .arg(g),
               {{"I", id}, {"K", type}, {"D", day}, {"S", status}, {"C", member}, {"P", points}, {"T", total},
                {"X", total - paid}, {"R", paid}});
}

double number(Database& db, const QString& sql) {
    Statement st = db.prepare(sql);
    // If no row comes back the result is −1, a value that none of the checks expects.
    return st.next() ? st.value(0).toDouble() : -1;
}

template <class W>
W* shown(W* w) {
    // A window that is never exposed stops the whole run, because every later click and read needs
    // a live window.
    w->KVChild->show(90);
    if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
    return w;
}

}  // namespace

class TestDayOfSales : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoDays() {
        TestDatabase t;
        Database& db = t.db();
        AppUserId = QStringLiteral("0001");
        AppUserName = QStringLiteral("管理员");
        AppIsAdmin = true;
        // The settlement and query windows read the app-wide user values, so a matching user row
        // is added.
        db.execute(QStringLiteral("INSERT INTO SYS_USER_TABLE (USE_ID,USE_NAME,SYS_USER) VALUES ('0001','管理员','是')"));
        db.execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                                  "ENDPRODUCT_NUMBER) VALUES ('G1','G1','个',10),('G2','G2','个',5)"));
        db.execute(QStringLiteral("INSERT INTO KV_CLIENT_TABLE (CLIENT_ID,CLIENT_NAME,STATUS,SUM_USE_MONEY,SUM_INTEGRAL) "
                                  "VALUES ('M1','O''Hara','卡有效',0,0)"));
        // Day one: a sale with 2.00 off the whole ticket, a return, a held ticket.
        ticket(db, "A1", "商品销售", "2026-12-11", "已结帐", "M1", {{"G1", 10, 2}}, 18, 2);
        ticket(db, "A2", "客户退货", "2026-12-11", "已结帐", "M1", {{"G2", 5, 1}}, 5, 0);
        ticket(db, "A3", "商品销售", "2026-12-11", "未结帐", "", {{"G1", 10, 1}}, 10, 0);

        RecordMessages rec;
        auto* settle = new TSumPOSForm;
        settle->FindDocuments = [](const QString&, const QString& tail) {
            // All three day-one tickets must be listed, the held one included, so the whole
            // working master table is returned with the window's tail appended.
            return std::optional<QString>(QStringLiteral("SELECT * FROM KV_POS_SELL_MASTER_TABLE  ") + tail);
        };
        shown(settle);
        QCOMPARE(settle->QyMaster.recordCount(), 3);
        settle->AskDate = [] { return QStringLiteral("2026-12-11"); };
        settle->AskNote = [] { return QStringLiteral("第一天"); };
        settle->AskCount = [](double) { return std::optional<double>(); };  // not counted
        // Queued yes for a question raised during settle. With the Ask callbacks replaced, the run
        // needs no typing.
        rec->answers = {true};
        settle->settle();
        // The first settlement number; the second day's check expects the next one.
        QCOMPARE(rec->texts().last(), QStringLiteral("销售单据日结完成,日结编号:2026000001"));
        settle->close();

        // Day two, from a script.
        ticket(db, "B1", "商品销售", "2026-12-12", "已结帐", "M1", {{"G2", 5, 1}}, 5, 0);
        // The tool runs as its own process, and KVSHOP_HOME points it at this test's home so that
        // it settles the same database. Its only output must be the new number. Either branch must
        // leave the same rows for the checks below.
        if (QFile::exists(admin())) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KVSHOP_HOME"), t.home());
            p.setProcessEnvironment(env);
            p.start(admin(), {QStringLiteral("settle"), QStringLiteral("--date"), QStringLiteral("2026-12-12")});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
            QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("2026000002"));
        } else {
            qWarning("kvshop-admin is not built: the second day is settled without it");
            NoProgress none;
            QCOMPARE(int(RunSettlement({QStringLiteral("2026-12-12"), AppUserName, {}}, none).outcome),
                     int(SettlementOutcome::Settled));
        }

        // Stock and member totals moved; the held ticket is gone.
        QCOMPARE(number(db, "SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = 'G1'"), 8.0);
        // For G2 the return of one unit and the later sale of one unit cancel out. G1 loses only
        // A1's two units, because A3 was held.
        QCOMPARE(number(db, "SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = 'G2'"), 5.0);
        // Spending is 18 − 5 + 5 = 18 over A1, A2 and B1, and the points are A1's 2. Those three
        // tickets are what the settled table holds.
        QCOMPARE(number(db, "SELECT SUM_USE_MONEY FROM KV_CLIENT_TABLE"), 18.0);
        QCOMPARE(number(db, "SELECT SUM_INTEGRAL FROM KV_CLIENT_TABLE"), 2.0);
        QCOMPARE(number(db, "SELECT COUNT(*) FROM KV_POS_MASTER_TABLE"), 3.0);

        // The settled tickets: the whole-ticket discount sits on the first kept line.
        const auto all = [](const char* head) {
            // The callback ignores its first argument and appends the window's tail to a fixed
            // SELECT head.
            return [h = QString::fromUtf8(head)](const QString&, const QString& tail) { return std::optional<QString>(h + tail); };
        };
        auto* tickets = new TPOSQueryForm;
        tickets->FindDocuments = all("SELECT * FROM KV_POS_MASTER_TABLE  ");
        shown(tickets);
        QCOMPARE(tickets->QyMaster.recordCount(), 3);
        QVERIFY(tickets->QyMaster.locate({QStringLiteral("SELL_RECORD_ID")}, {QStringLiteral("A1")}));
        QCOMPARE(tickets->QyMaster.fieldByName(QStringLiteral("BILL_GAIN_MONEY")).asFloat(), 6.0);  // 18 - 12
        tickets->PageControl1->setCurrentWidget(tickets->SheetDetail);
        // The detail sheet follows the current master row, A1. Its one line now carries the 2
        // taken off at payment, which brings 20 down to 18.
        QCOMPARE(tickets->QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_KICKBACK_MONEY")).asFloat(), 2.0);
        QCOMPARE(tickets->QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_REAL_MONEY")).asFloat(), 18.0);
        tickets->close();

        // The settlements, printed.
        auto* sums = new TSumPOSQueryForm;
        sums->FindDocuments = all("SELECT * FROM KV_SUM_POS_MASTER_TABLE  ");
        shown(sums);
        QCOMPARE(sums->QyMaster.recordCount(), 2);
        // The current row is the first settlement, which nets A1's 18 against A2's 5.
        QCOMPARE(sums->QyMaster.fieldByName(QStringLiteral("SELL_TOTAL_CASH_MONEY")).asFloat(), 13.0);  // 18 - 5
        // With every right granted, the refreshed print button is enabled. The preview it opens is
        // then looked for among the visible top-level widgets.
        sums->FormRights = TFormRights::all();
        sums->refreshButtons();
        sums->button_print->click();
        TPrevForm* preview = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPrevForm*>(top); p && p->isVisible()) preview = p;
        QVERIFY(preview);
        preview->close();
        sums->close();

        // The member's spending over both days.
        auto* member = shown(new TClientSellQueryForm);
        member->Panel->EditFromDate->setText(QStringLiteral("2026-12-01"));
        member->Panel->EditToDate->setText(QStringLiteral("2026-12-31"));
        member->Panel->EditKey->setText(QStringLiteral("M1"));
        member->statistic();
        // Sales are 18 from A1 plus 5 from B1, and the returns are A2's 5.
        QCOMPARE(member->Panel->EditSales->text() + QLatin1Char('/') + member->Panel->EditReturns->text(),
                 QStringLiteral("23/5"));
        QCOMPARE(member->Query.recordCount(), 3);
        member->close();
    }
};

QTEST_MAIN(TestDayOfSales)
#include "tst_dayofsales.moc"
