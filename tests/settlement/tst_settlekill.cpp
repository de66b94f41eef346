// The settlement run by kvshop-admin in a child process, killed at random moments:
// every time the database afterwards holds either the untouched day or the whole
// settlement, never a part of it.
#include "data/Database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace kv;

namespace {

// 400 tickets of 10 lines each make 4000 lines, spread over 300 goods and 50 members. fullySettled
// derives every expected total from these four numbers.
constexpr int kTickets = 400, kLines = 10, kGoods = 300, kMembers = 50;

// The tool is looked up relative to the test binary's directory; both slots skip when it is
// absent.
QString admin() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/tools/kvshop-admin"); }

// All rows go in inside one transaction with a single commit at the end. The statements are
// prepared once and rebound for each row.
void fill(Database& db) {
    Transaction tx(db);
    Statement goods = db.prepare(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                                "ENDPRODUCT_NUMBER) VALUES (:I,:I,1000)"));
    for (int g = 0; g < kGoods; ++g) {
        goods.bind(QStringLiteral("I"), QStringLiteral("G%1").arg(g));
        goods.execute();
    }
    Statement member = db.prepare(QStringLiteral("INSERT INTO KV_CLIENT_TABLE (CLIENT_ID,STATUS,SUM_USE_MONEY,SUM_INTEGRAL) "
                                                 "VALUES (:I,'卡有效',0,0)"));
    for (int m = 0; m < kMembers; ++m) {
        member.bind(QStringLiteral("I"), QStringLiteral("M%1").arg(m));
        member.execute();
    }
    Statement ticket = db.prepare(QStringLiteral(
        "INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,STATUS,CLIENT_ID,SELL_INTEGRAL,"
        "SELL_TOTAL_MONEY,SELL_KICKBACK_MONEY,SELL_TOTAL_REAL_MONEY) VALUES (:I,:I,'商品销售',:D,'已结帐',:C,1,10,0,10)"));
    // Every line sells 1 unit at price 1 with cost 0.5, and every ticket pays 10 and earns 1
    // point. DETAIL_RECORD_ID restarts at 0 for each ticket.
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO KV_POS_SELL_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,SELL_NUMBER,"
        "SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,SELL_COST_PRICE) VALUES (:L,:T,:G,:G,1,1,1,0,1,0.5)"));
    for (int t = 0; t < kTickets; ++t) {
        // Ticket ids are zero-padded to six digits, T000000 to T000399.
        const QString id = QStringLiteral("T%1").arg(t, 6, 10, QLatin1Char('0'));
        ticket.bind(QStringLiteral("I"), id);
        ticket.bind(QStringLiteral("D"), QDate(2026, 12, 12));
        ticket.bind(QStringLiteral("C"), QStringLiteral("M%1").arg(t % kMembers));
        ticket.execute();
        for (int l = 0; l < kLines; ++l) {
            line.bind(QStringLiteral("L"), QString::number(l));
            line.bind(QStringLiteral("T"), id);
            // The line index t·10 + l walks 0 to 3999 modulo 300, so every goods code is sold at
            // least once. That is why fullySettled expects exactly kGoods goods rows.
            line.bind(QStringLiteral("G"), QStringLiteral("G%1").arg((t * kLines + l) % kGoods));
            line.execute();
        }
    }
    tx.commit();
}

// Returns the first column of the first row, rounded to an integer, or −1 when there is no row.
// SUM over an empty table still yields a row holding NULL, which reads as 0, not −1.
qlonglong number(Database& db, const char* sql) {
    Statement st = db.prepare(QString::fromUtf8(sql));
    return st.next() ? qRound64(st.value(0).toDouble()) : -1;
}

// SHA-1 over every value of every row, in rowid order, of the eight tables a settlement touches.
// The '|' after each value keeps "1","23" apart from "12","3".
QByteArray digest(Database& db) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const char* t : {"KV_POS_SELL_MASTER_TABLE", "KV_POS_SELL_DETAIL_TABLE", "KV_POS_MASTER_TABLE", "KV_POS_DETAIL_TABLE",
                          "KV_SUM_POS_MASTER_TABLE", "KV_SUM_POS_DETAIL_TABLE", "BOM_ENDPRODUCT_TABLE", "KV_CLIENT_TABLE"}) {
        Statement st = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromLatin1(t)));
        while (st.next())
            for (int i = 0; i < st.columnCount(); ++i) h.addData(st.value(i).toString().toUtf8() + '|');
    }
    return h.result();
}

// The whole settlement, told by its sums.
bool fullySettled(Database& db) {
    // Setting KV_DEBUG_SETTLE prints the counts behind a failed check.
    if (qEnvironmentVariableIsSet("KV_DEBUG_SETTLE"))
        for (const char* q : {"SELECT COUNT(*) FROM KV_POS_MASTER_TABLE", "SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE",
                              "SELECT COUNT(*) FROM KV_SUM_POS_DETAIL_TABLE", "SELECT SUM(ENDPRODUCT_NUMBER) FROM BOM_ENDPRODUCT_TABLE",
                              "SELECT SUM(SUM_USE_MONEY) FROM KV_CLIENT_TABLE", "SELECT SUM(SUM_INTEGRAL) FROM KV_CLIENT_TABLE"})
            qInfo("%s: %lld", q, number(db, q));
    // The expected full state: the working tables are empty, 400 tickets and 4000 lines are kept,
    // and there is one settlement selling 400 × 10 = 4000. There are 300 goods rows, stock is
    // 300000 − 4000, members have spent 4000 more and hold 400 more points.
    return number(db, "SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE") == 0 &&
           number(db, "SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE") == 0 &&
           number(db, "SELECT COUNT(*) FROM KV_POS_MASTER_TABLE") == kTickets &&
           number(db, "SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE") == kTickets * kLines &&
           number(db, "SELECT COUNT(*) FROM KV_SUM_POS_MASTER_TABLE") == 1 &&
           number(db, "SELECT SELL_SUM_REAL_MONEY FROM KV_SUM_POS_MASTER_TABLE") == kTickets * 10 &&
           number(db, "SELECT COUNT(*) FROM KV_SUM_POS_DETAIL_TABLE") == kGoods &&
           number(db, "SELECT SUM(ENDPRODUCT_NUMBER) FROM BOM_ENDPRODUCT_TABLE") == 1000LL * kGoods - kTickets * kLines &&
           number(db, "SELECT SUM(SUM_USE_MONEY) FROM KV_CLIENT_TABLE") == kTickets * 10 &&
           number(db, "SELECT SUM(SUM_INTEGRAL) FROM KV_CLIENT_TABLE") == kTickets;
}

}  // namespace

class TestSettleKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks the tool's exit codes in order. Settling gives 1 with no administrator, 2 for the
    // impossible month 13, and 1 for an unknown user. It gives 0 with a message when there is
    // nothing to settle, and 0 with the new record id once a ticket exists.
    void exitCodes() {
        if (!QFile::exists(admin())) QSKIP("kvshop-admin is not built");
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVSHOP_HOME"), dir.path() + QStringLiteral("/home"));
        // Waits up to 30 s; when out is given, it receives stdout followed by stderr.
        const auto run = [&](const QStringList& args, QString* out = nullptr) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(admin(), args);
            p.waitForFinished(30000);
            if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
            return p.exitCode();
        };
        QCOMPARE(run({QStringLiteral("create-database"), dir.path() + QStringLiteral("/data")}), 0);
        QString out;
        QCOMPARE(run({QStringLiteral("settle")}, &out), 1);  // no administrator yet
        QVERIFY(out.contains(QStringLiteral("没有找到系统管理员")));
        // Only 0001 is flagged as administrator, so later plain settle calls find one while 0002
        // stays an ordinary user.
        QCOMPARE(run({QStringLiteral("sql"), QStringLiteral("INSERT INTO SYS_USER_TABLE (USE_ID,USE_NAME,SYS_USER) VALUES "
                                                            "('0002','李四','否'),('0001','管理员','是')")}),
                 0);
        QCOMPARE(run({QStringLiteral("settle"), QStringLiteral("--date"), QStringLiteral("2026-13-01")}), 2);
        QCOMPARE(run({QStringLiteral("settle"), QStringLiteral("--user"), QStringLiteral("9999")}, &out), 1);
        QCOMPARE(run({QStringLiteral("settle")}, &out), 0);
        QCOMPARE(out.trimmed(), QStringLiteral("没有找到未日结的商品销售单"));
        QCOMPARE(run({QStringLiteral("sql"), QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,"
                                                            "SELL_TYPE,STATUS,SELL_TOTAL_REAL_MONEY) VALUES "
                                                            "('T','T','商品销售','已结帐',5)")}),
                 0);
        // Settling as user 0002 with a note and date; the check below expects that user's name,
        // the note and the date in the settlement row.
        QCOMPARE(run({QStringLiteral("settle"), QStringLiteral("--user"), QStringLiteral("0002"), QStringLiteral("--note"),
                      QStringLiteral("cron"), QStringLiteral("--date"), QStringLiteral("2026-12-12")},
                     &out),
                 0);
        QCOMPARE(out.trimmed(), QStringLiteral("2026000001"));
        QCOMPARE(run({QStringLiteral("sql"), QStringLiteral("SELECT SUM_NAME, NOTE, SUM_DATE FROM KV_SUM_POS_MASTER_TABLE")},
                     &out),
                 0);
        QVERIFY(out.contains(QStringLiteral("李四\tcron\t2026-12-12")));
    }

    void killedAtRandomMoments() {
        if (!QFile::exists(admin())) QSKIP("kvshop-admin is not built");
        QTemporaryDir dir;
        const QString home = dir.path() + QStringLiteral("/home"), data = dir.path() + QStringLiteral("/data");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVSHOP_HOME"), home);
        QProcess create;
        create.setProcessEnvironment(env);
        create.start(admin(), {QStringLiteral("create-database"), data});
        QVERIFY(create.waitForFinished(30000));
        QCOMPARE(create.exitCode(), 0);

        // Path of the database file inside the data directory, used for the byte-level copy and
        // restore.
        const QString file = data + QStringLiteral("/") + QString::fromUtf8(kDatabaseFile);
        const QString pristine = dir.path() + QStringLiteral("/pristine.sqlite");
        QByteArray untouched;
        {
            Database db;
            db.open(data);
            db.execute(QStringLiteral("INSERT INTO SYS_USER_TABLE (USE_ID,USE_NAME,SYS_USER,STOP_RIGHT) VALUES "
                                      "('0001','管理员','是','有效')"));
            fill(db);
            db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            untouched = digest(db);
        }
        QVERIFY(QFile::copy(file, pristine));

        // Removing the -wal and -shm files a killed run leaves behind keeps their contents from
        // being applied on top of the pristine copy.
        const auto restore = [&] {
            for (const char* s : {"", "-wal", "-shm"}) QFile::remove(file + QString::fromLatin1(s));
            QVERIFY(QFile::copy(pristine, file));
            QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        };
        // A negative delay lets the run finish. A killed or crashed run returns −1 instead of an
        // exit code.
        const auto run = [&](int killAfterMs) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(admin(), {QStringLiteral("settle"), QStringLiteral("--date"), QStringLiteral("2026-12-12")});
            if (killAfterMs >= 0) {
                QThread::msleep(quint64(killAfterMs));
                p.kill();  // SIGKILL: no cleanup of any kind
            }
            p.waitForFinished(30000);
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };

        // One whole run tells how long the work takes.
        restore();
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(run(-1), 0);
        const int full = int(timer.elapsed());
        {
            Database db;
            db.open(data);
            // One uninterrupted run must already reach the full state; otherwise the loop's second
            // branch could never pass.
            QVERIFY(fullySettled(db));
        }

        // The seed appears in the failure text and the summary, so a failing sequence of kill
        // times can be replayed.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int before = 0, after = 0;
        QElapsedTimer budget;
        budget.start();
        // At most 60 kills; no new attempt starts after 40 s.
        for (int i = 0; i < 60 && budget.elapsed() < 40000; ++i) {
            restore();
            // Kill times run from 0 to full + 19 ms, so some runs finish before the kill arrives.
            const int at = int(random.bounded(full + 20));
            // The exit code is ignored; only the database state afterwards is judged.
            run(at);
            Database db;
            db.open(data);
            // Any state that is neither byte-identical to the untouched day nor fully settled
            // fails the test.
            if (digest(db) == untouched) {
                ++before;
            } else {
                if (!fullySettled(db)) QFAIL(qPrintable(QStringLiteral("partial settlement after a kill at %1 ms (seed %2)").arg(at).arg(seed)));
                ++after;
            }
        }
        qInfo("whole run %d ms; seed %u; untouched %d, fully settled %d", full, seed, before, after);
    }
};

QTEST_GUILESS_MAIN(TestSettleKill)
#include "tst_settlekill.moc"
