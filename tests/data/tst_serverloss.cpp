// A shop on a database server whose connection breaks: the break in the system's words,
// a new connection on the next use with the shop held again, and nothing of a broken
// transaction done behind the caller's back.
#include "ServerOutage.h"
#include "TestDatabase.h"
#include "data/Engine.h"
#include "data/ErrorHandler.h"
#include "data/Errors.h"
#include "data/PostgresEngine.h"

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::ServerOutage;
using kvtest::TestDatabase;

namespace {

const char* const kLost = "与数据库服务器的连接已经中断";

void insertUser(Database& db, const QString& id) {
    db.execute(QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME) VALUES(:ID,'x')"), {{QStringLiteral("ID"), id}});
}

}  // namespace

class TestServerLoss : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One error box the cashier answers: the system's words, the server's below them.
    void theBreakIsShownInTheSystemsWords() {
        RecordMessages rec;
        HandleAppException(nullptr, ServerLostError(QStringLiteral("server closed the connection unexpectedly")));
        QCOMPARE(rec->messages.size(), 1);
        QCOMPARE(rec->messages[0].kind, MessageKind::Error);
        QCOMPARE(rec->messages[0].caption, QStringLiteral("错误信息"));
        QCOMPARE(rec->messages[0].text, QStringLiteral("与数据库服务器的连接已经中断\nEServerLost:server closed the connection unexpectedly"));
    }

    // A server that cannot be reached over the network keeps a till waiting a few seconds,
    // not the operating system's minutes; a string that sets a limit keeps its own.
    void limitsOnWaitingForTheServer_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("given");
        const QString rest = QStringLiteral("tcp_user_timeout=10000 keepalives_idle=10 keepalives_interval=5 keepalives_count=3");
        QTest::newRow("keywords") << "host=shop dbname=kv" << "host=shop dbname=kv connect_timeout=5 " + rest;
        QTest::newRow("its own timeout") << "host=shop connect_timeout=30" << "host=shop connect_timeout=30 " + rest;
        QString uriRest = rest;
        uriRest.replace(QLatin1Char(' '), QLatin1Char('&'));
        QTest::newRow("URI") << "postgresql://kv@shop/kv" << "postgresql://kv@shop/kv?connect_timeout=5&" + uriRest;
        QTest::newRow("URI with options") << "postgresql://kv@shop/kv?sslmode=disable"
                                          << "postgresql://kv@shop/kv?sslmode=disable&connect_timeout=5&" + uriRest;
    }
    void limitsOnWaitingForTheServer() {
        QFETCH(QString, connection);
        QFETCH(QString, given);
        QCOMPARE(QString::fromUtf8(ServerConnectionText(connection)), given);
    }
    void theServerTakesTheLimits() {
        KVTEST_SERVER_ONLY("a connection string");
        const QString host = qEnvironmentVariable("KVSHOP_TEST_PGHOST");
        for (const QString& c : {QStringLiteral("host=%1 user=kvtest dbname=postgres").arg(host),
                                 QStringLiteral("postgresql://kvtest@/postgres?host=%1").arg(host)}) {
            PostgresEngine e(c);
            auto st = e.prepare(QStringLiteral("SELECT 1"), 0);
            QVERIFY(st->step());
        }
    }

    void lostAndBackOnTheNextUse() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        TestDatabase t;
        ServerOutage outage(t.location());
        // Run more than once: prepared on the server's session.
        Statement reused = t.db().prepare(QStringLiteral("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID <> :ID"));
        for (int i = 0; i < 3; ++i) {
            reused.bind(QStringLiteral("ID"), QStringLiteral("none"));
            QVERIFY(reused.next());
        }
        const quint64 session = t.db().engine().session();
        QCOMPARE(outage.shopLocks(), 1);

        outage.begin();
        // Told at the next use, and at every use while the server is away.
        for (int i = 0; i < 2; ++i) {
            try {
                insertUser(t.db(), QStringLiteral("U1"));
                QFAIL("written while the server was away");
            } catch (const ServerLostError& e) {
                QCOMPARE(e.message(), QString::fromUtf8(kLost));
                QVERIFY(!e.detail().isEmpty());
            }
        }
        QCOMPARE(outage.shopLocks(), 0);

        outage.end();
        // Back: the statement prepared on the old session runs again, and the shop is held
        // again by this process.
        reused.bind(QStringLiteral("ID"), QStringLiteral("none"));
        QVERIFY(reused.next());
        QVERIFY(t.db().engine().session() > session);
        QCOMPARE(outage.shopLocks(), 1);
        insertUser(t.db(), QStringLiteral("U1"));
        QCOMPARE(t.count("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = 'U1'"), 1);
    }

    // A server that restarted while the till was idle: nothing of ours was lost, and the
    // next use simply connects again.
    void backBeforeTheNextUse() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        TestDatabase t;
        ServerOutage outage(t.location());
        const quint64 session = t.db().engine().session();
        outage.begin();
        outage.end();
        insertUser(t.db(), QStringLiteral("U1"));
        QCOMPARE(t.count("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = 'U1'"), 1);
        QVERIFY(t.db().engine().session() > session);
        QCOMPARE(outage.shopLocks(), 1);
    }

    void aBrokenTransactionIsNeverFinishedByHalves() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        TestDatabase t;
        ServerOutage outage(t.location());
        {
            Transaction tx(t.db());
            insertUser(t.db(), QStringLiteral("U1"));
            // The server is away for a moment only.
            outage.begin();
            outage.end();
            // The rest of the transaction is refused, not run on a new connection by itself.
            QVERIFY_THROWS_EXCEPTION(ServerLostError, insertUser(t.db(), QStringLiteral("U2")));
            QVERIFY_THROWS_EXCEPTION(ServerLostError, [&] { Transaction inner(t.db()); }());
            QVERIFY_THROWS_EXCEPTION(ServerLostError, insertUser(t.db(), QStringLiteral("U3")));
            QVERIFY_THROWS_EXCEPTION(ServerLostError, tx.commit());
        }
        // Rolled back as a whole; the next work goes on.
        QCOMPARE(t.count("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID IN ('U1','U2','U3')"), 0);
        insertUser(t.db(), QStringLiteral("U4"));
        QCOMPARE(t.count("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = 'U4'"), 1);
    }

    // A COMMIT whose answer never came may have been done: the caller learns of the break,
    // and what the server holds is read on the new connection.
    void aCommitWhoseAnswerIsLost() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        TestDatabase t;
        {
            Transaction tx(t.db());
            insertUser(t.db(), QStringLiteral("U1"));
            qputenv("KVSHOP_FAULT", "server-lost-after-commit");
            const auto clear = qScopeGuard([] { qunsetenv("KVSHOP_FAULT"); });
            QVERIFY_THROWS_EXCEPTION(ServerLostError, tx.commit());
        }
        QCOMPARE(t.count("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = 'U1'"), 1);
    }

    // A restore (exclusive use) that began while this process was cut off is not walked
    // into: the shop is refused until it is over.
    void theShopTakenExclusivelyMeanwhileIsRefused() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        TestDatabase t;
        ServerOutage outage(t.location());
        outage.begin();
        QVERIFY_THROWS_EXCEPTION(ServerLostError, t.count("SELECT COUNT(*) FROM SYS_USER_TABLE"));
        outage.end();
        {
            // Another holder (its own connection string: its own session).
            std::unique_ptr<ShopUse> restore = UseShopServer(t.location() + QStringLiteral(" connect_timeout=10"), ShopUseMode::Exclusive);
            QVERIFY_THROWS_EXCEPTION(ShopBusyError, t.count("SELECT COUNT(*) FROM SYS_USER_TABLE"));
        }
        QVERIFY(t.count("SELECT COUNT(*) FROM SYS_USER_TABLE") >= 0);
        QCOMPARE(outage.shopLocks(), 1);
    }
};

QTEST_GUILESS_MAIN(TestServerLoss)
#include "tst_serverloss.moc"
