// Two processes write the same goods, member and provider account at once: every change
// of both must be in the end values (start + all changes), and neither ever fails for the
// other's sake. Each side is this test program started again as a worker.
#include "TestDatabase.h"
#include "data/AppValues.h"
#include "data/Engine.h"
#include "data/Database.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "members/GiftLogic.h"
#include "members/MemberLogic.h"
#include "purchasing/PayablesLogic.h"
#include "purchasing/StockVerifyLogic.h"
#include "settlement/SettlementLogic.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <iostream>

using namespace kv;
using kvtest::TestDatabase;

namespace {

const QString DB = QString::fromUtf8(kDatabaseName);
const Rounding kMoney{2, QStringLiteral("四舍五入")};
constexpr int kSettlements = 2;  // each waits for a new second for its number: few

// Goods G1 and G2 at cost 5; a stock-in adds one of each, a return to the provider takes
// one of each (its lines in the other order), a settled ticket takes one of each.
void stockInOrReturn(const QString& record, bool isReturn, int& line) {
    Database& db = Database::main();
    db.execute(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,PLAN_TYPE,PROVIDER_ID,STATUS) "
                              "VALUES(:R,:R,:T,'应付帐款','P1','未审核')"),
               {{"R", record}, {"T", isReturn ? QStringLiteral("商品采购退货单") : QStringLiteral("商品采购入库单")}});
    const QStringList goods = isReturn ? QStringList{"G2", "G1"} : QStringList{"G1", "G2"};
    for (const QString& g : goods)
        db.execute(QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                  "ENDPRODUCT_UNIT,%1) VALUES(:L,:R,:G,:G,'个',1,5,5)")
                       .arg(isReturn ? "RETURN_NUMBER,RETURN_COST_PRICE,RETURN_PRICE" : "STOCK_NUMBER,STOCK_PRICE,STOCK_COST_PRICE"),
                   {{"L", ++line}, {"R", record}, {"G", g}});
}

void paidTicket(const QString& id) {
    Database& db = Database::main();
    db.execute(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,STATUS,"
                              "SELL_TOTAL_MONEY,SELL_KICKBACK_MONEY,SELL_TOTAL_REAL_MONEY,SELL_TOTAL_OWE_MONEY) "
                              "VALUES (:ID,:ID,'商品销售',:D,'已结帐',6,0,6,0)"),
               {{"ID", id}, {"D", QDate(2026, 12, 12)}});
    for (const char* g : {"G1", "G2"})
        db.execute(QStringLiteral("INSERT INTO KV_POS_SELL_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_RECORD_ID,"
                                  "ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,SELL_NUMBER,SELL_PRICE,SELL_MONEY,"
                                  "SELL_KICKBACK_MONEY,SELL_REAL_MONEY,SELL_COST_PRICE) VALUES (:L,:T,'X',:G,:G,'个',1,3,3,0,3,5)"),
                   {{"L", id + QLatin1String(g)}, {"T", id}, {"G", QString::fromLatin1(g)}});
}

QString record(const char* prefix, int side, int i) { return QStringLiteral("%1%2_%3").arg(QLatin1String(prefix)).arg(side).arg(i); }

// ---- the worker: one side of a job, started by the test ----

// One round of one side; an error text, empty when it went through. The test starts each
// round on both sides at once, so that their reads and writes meet.
QString round(const QString& job, int side, int i, int rounds) {
    if (job == QLatin1String("stock")) {
        // Side 0 verifies stock-ins; side 1 verifies returns and settles two days of sales.
        const StockVerifyOutcome out = VerifyStockBill(record(side == 0 ? "B" : "C", side, i), false, QStringLiteral("王"));
        if (out.result != StockVerifyOutcome::Result::Done) return QStringLiteral("verify %1 failed %2").arg(i).arg(out.text());
        if (side == 1 && i % (rounds / kSettlements) == rounds / kSettlements / 2) {
            paidTicket(record("T", side, i));
            NoProgress p;
            const SettlementResult r = RunSettlement({QStringLiteral("2026-12-12"), QStringLiteral("王")}, p);
            if (r.outcome != SettlementOutcome::Settled || !r.messages.isEmpty())
                return QStringLiteral("settlement %1 failed %2 %3 %4").arg(i).arg(r.error, r.detail, r.messages.join(' '));
        }
    } else if (job == QLatin1String("members")) {
        // Side 0 adds a day's points and spending as the settlement does; side 1 verifies a gift.
        if (side == 0) {
            if (UpdateMemberTotals(QStringLiteral("M1"), 2, kMoney.mode, 1, 10) != MemberTotalsResult::Done)
                return QStringLiteral("member totals %1 failed").arg(i);
        } else {
            TKVQuery q;
            DescribeGiftQuery(q, false);
            q.cachedUpdates = true;
            q.setWorkingDate(AppToday, AppUserName);
            q.setSql(QString::fromLatin1(kGiftFindHead) + QStringLiteral("GIFT_ORDER_ID = ") + Quoted(record("A", side, i)));
            q.open();
            if (!ToggleGiftVerification(q, kMoney)) return QStringLiteral("gift %1 failed").arg(i);
        }
    } else if (job == QLatin1String("verify-twice")) {
        // Both sides verify the same document: one applies it, the other finds it verified.
        const StockVerifyOutcome out = VerifyStockBill(record("B", 0, i), false, QStringLiteral("王"));
        if (out.result != StockVerifyOutcome::Result::Done && out.result != StockVerifyOutcome::Result::Unchanged)
            return QStringLiteral("verify %1 failed %2").arg(i).arg(out.text());
    } else if (job == QLatin1String("gift-twice")) {
        // Both sides verify the same gift from a list read before the other's verify.
        TKVQuery q;
        DescribeGiftQuery(q, false);
        q.cachedUpdates = true;
        q.setWorkingDate(AppToday, AppUserName);
        q.setSql(QString::fromLatin1(kGiftFindHead) + QStringLiteral("GIFT_ORDER_ID = ") + Quoted(record("A", 1, i)));
        q.open();
        ToggleGiftVerification(q, kMoney);
    } else if (job == QLatin1String("payments")) {
        // Both sides pay the one account and write its paid amount back.
        if (!ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MONEY_TABLE(MONEY_RECORD_ID,BILL_RECORD_ID,MONEY_TYPE,PAY_MONEY,STATUS) "
                                        "VALUES(%1,'X1',%2,1,'未审核')")
                             .arg(Quoted(record("P", side, i)), Quoted(QString::fromUtf8(kPaymentRow)))))
            return QStringLiteral("money row %1 failed").arg(i);
        if (!WriteBackPaid(QStringLiteral("X1"), AccountKind::Payable, kMoney).ok) return QStringLiteral("write back %1 failed").arg(i);
    }
    return {};
}

// Says "ready", then runs a round for each line it reads and answers "ok" or the error.
int runWorker() {
    kvtest::RecordMessages messages;
    AppUserName = QStringLiteral("王");
    AppToday = QStringLiteral("2026-12-12");
    const auto say = [](const QString& line) {
        std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    try {
        Database db;
        db.open(qEnvironmentVariable("KVTEST_LOST_SHOP"));
        say(QStringLiteral("ready"));
        const int rounds = qEnvironmentVariableIntValue("KVTEST_LOST_ROUNDS");
        std::string go;
        for (int i = 0; i < rounds && std::getline(std::cin, go); ++i) {
            QString error = round(qEnvironmentVariable("KVTEST_LOST_JOB"), qEnvironmentVariableIntValue("KVTEST_LOST_SIDE"), i, rounds);
            if (!messages->messages.isEmpty()) error += QStringLiteral(" shown: ") + messages->texts().join(QLatin1Char(' '));
            if (!error.isEmpty()) {
                say(error);
                return 1;
            }
            say(QStringLiteral("ok"));
        }
    } catch (const std::exception& e) {
        say(QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}

QString column(const QString& sql) { return QueryString(DB, sql); }

// Until two other sessions of this database wait for a lock (at most a few seconds). The
// embedded engine cannot tell: a moment's pause lets both sides reach the lock.
void waitForTwoWaiting(Database& db) {
    if (!kvtest::OnServer()) {
        QThread::msleep(20);
        return;
    }
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        auto st = db.engine().prepare(QStringLiteral("SELECT count(DISTINCT l.pid) FROM pg_locks l JOIN pg_stat_activity a ON "
                                                     "a.pid = l.pid WHERE NOT l.granted AND a.datname = current_database()"),
                                      0);
        if (st->step() && st->value(0).toInt() >= 2) return;
        QThread::msleep(2);
    }
}

}  // namespace

class TestLostUpdates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bothSidesCount_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<QString>("hot");          // the rows both sides change
        QTest::addColumn<QStringList>("checks");   // statements whose one value is compared
        QTest::addColumn<QStringList>("expected");
        // 1000 at start; 10 stock-ins add 10, 10 returns and 2 settled tickets take 12.
        QTest::newRow("stock: verifies, returns, settlements")
            << QStringLiteral("stock") << 10 << QStringLiteral("SELECT 1 FROM BOM_ENDPRODUCT_TABLE")
            << QStringList{"SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = 'G1'",
                           "SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = 'G2'",
                           "SELECT COUNT(*) FROM KV_STOCK_MASTER_TABLE WHERE STATUS = '已审核'"}
            << QStringList{"998", "998", "20"};
        // 1000 points at start: +1 per day, -2 per gift; spending +10 per day, gifts 5 each.
        QTest::newRow("members: day totals and gifts")
            << QStringLiteral("members") << 20 << QStringLiteral("SELECT 1 FROM KV_CLIENT_TABLE")
            << QStringList{"SELECT SUM_INTEGRAL FROM KV_CLIENT_TABLE", "SELECT SUM_USE_MONEY FROM KV_CLIENT_TABLE",
                           "SELECT SUM_GUERDON_MONEY FROM KV_CLIENT_TABLE"}
            << QStringList{"980", "200", "100"};
        // A document and a gift verified by both sides at once count once.
        QTest::newRow("the same document verified twice")
            << QStringLiteral("verify-twice") << 10 << QStringLiteral("SELECT 1 FROM KV_STOCK_MASTER_TABLE")
            << QStringList{"SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = 'G1'",
                           "SELECT COUNT(*) FROM KV_STOCK_MASTER_TABLE WHERE STATUS = '已审核'"}
            << QStringList{"1010", "10"};
        QTest::newRow("the same gift verified twice")
            << QStringLiteral("gift-twice") << 10 << QStringLiteral("SELECT 1 FROM KV_CLIENT_GIFT_TABLE")
            << QStringList{"SELECT SUM_INTEGRAL FROM KV_CLIENT_TABLE", "SELECT SUM_GUERDON_MONEY FROM KV_CLIENT_TABLE"}
            << QStringList{"980", "50"};
        // 1000 owed at start, 1 paid per money row from each side.
        QTest::newRow("payments: one provider account")
            << QStringLiteral("payments") << 20 << QStringLiteral("SELECT 1 FROM KV_STOCK_MASTER_TABLE")
            << QStringList{"SELECT STOCK_ALREADY_MONEY FROM KV_STOCK_MASTER_TABLE", "SELECT STOCK_OWE_MONEY FROM KV_STOCK_MASTER_TABLE"}
            << QStringList{"40", "960"};
    }
    void bothSidesCount() {
        QFETCH(QString, job);
        QFETCH(int, rounds);
        QFETCH(QString, hot);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, expected);
        TestDatabase t;
        AppUserName = QStringLiteral("王");
        {
            Transaction tx(t.db());
            for (const char* g : {"G1", "G2"})
                t.db().execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                                              "ENDPRODUCT_NUMBER,COST_PRICE) VALUES(:G,:G,'个',1000,5)"),
                               {{"G", QString::fromLatin1(g)}});
            t.db().execute(QStringLiteral("INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,STATUS,SUM_INTEGRAL,SUM_USE_MONEY,SUM_GUERDON_MONEY) "
                                          "VALUES('M1','卡有效',1000,0,0)"));
            t.db().execute(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_RECORD_ID,BILL_ID,PLAN_TYPE,BILL_TYPE,PROVIDER_ID,"
                                          "STATUS,STOCK_SHOULD_MONEY,STOCK_ALREADY_MONEY,STOCK_OWE_MONEY) "
                                          "VALUES('X1','X1','应付帐款','杂费','P1','未审核',1000,0,1000)"));
            int line = 0;
            for (int i = 0; i < rounds; ++i) {
                if (job == QLatin1String("stock") || job == QLatin1String("verify-twice"))
                    stockInOrReturn(record("B", 0, i), false, line);
                if (job == QLatin1String("stock")) {
                    stockInOrReturn(record("C", 1, i), true, line);
                } else if (job == QLatin1String("members") || job == QLatin1String("gift-twice")) {
                    t.db().execute(QStringLiteral("INSERT INTO KV_CLIENT_GIFT_TABLE(GIFT_ORDER_ID,CLIENT_ID,GIFT_NAME,GIFT_NUMBER,"
                                                  "GIFT_MONEY,DEC_INTEGRAL,STATUS) VALUES(:O,'M1','毛巾',1,5,2,'未审核')"),
                                   {{"O", record("A", 1, i)}});
                }
            }
            tx.commit();
        }

        std::unique_ptr<QProcess> sides[2];
        for (int side = 0; side < 2; ++side) {
            auto& p = sides[side];
            p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KVTEST_LOST_SHOP"), t.location());
            env.insert(QStringLiteral("KVTEST_LOST_JOB"), job);
            env.insert(QStringLiteral("KVTEST_LOST_SIDE"), QString::number(side));
            env.insert(QStringLiteral("KVTEST_LOST_ROUNDS"), QString::number(rounds));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(p->waitForStarted(10000));
            QVERIFY(p->waitForReadyRead(30000));
            QCOMPARE(QString::fromUtf8(p->readLine()).trimmed(), QStringLiteral("ready"));
        }
        for (int i = 0; i < rounds; ++i) {
            // The round starts while the test holds the rows both sides change, and they
            // are let go once both wait for them: whatever each side reads before its
            // write, it reads while the other side is just as far.
            {
                Transaction hold(t.db());
                if (kvtest::OnServer()) t.db().engine().exec(hot + QStringLiteral(" FOR UPDATE"));
                for (auto& p : sides) {
                    p->write("go\n");
                    p->waitForBytesWritten(10000);
                }
                waitForTwoWaiting(t.db());
                hold.commit();
            }
            for (int side = 0; side < 2; ++side) {
                QProcess& p = *sides[side];
                while (!p.canReadLine() && p.waitForReadyRead(60000)) {
                }
                const QString said = QString::fromUtf8(p.readLine()).trimmed();
                QVERIFY2(said == QLatin1String("ok"), qPrintable(QStringLiteral("side %1: %2").arg(side).arg(said)));
            }
        }
        for (auto& p : sides) {
            p->closeWriteChannel();
            QVERIFY(p->waitForFinished(30000));
            QCOMPARE(p->exitCode(), 0);
        }
        for (int i = 0; i < checks.size(); ++i) QCOMPARE(QString::number(column(checks[i]).toDouble()), expected[i]);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("KVTEST_LOST_JOB")) return runWorker();
    TestLostUpdates test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lostupdates.moc"
