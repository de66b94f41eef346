// A database server that cannot be reached is told in the shop's words: which server,
// why, and what to do, with the password file's own state (missing, readable by others,
// without the line) read from a real file; a real connection to where no server runs.
#include "TestDatabase.h"
#include "data/Database.h"
#include "data/ServerProblems.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;

// Tests that a database server which cannot be reached is reported in the shop's words.
// reasons_data pairs each libpq failure text with a password-file state and the expected message,
// in which %1 stands for the password file's path. reasons writes that file in a temporary
// directory with the row's permissions and points PGPASSFILE at it. It then checks the reason
// alone, the reason inside ServerUnreachableError's message, and the full text with the library's
// words. openingWhereNoServerRuns makes a real connection attempt that must fail.
class TestServerProblems : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // libpq's words as it says them, and the password file as it is.
    void reasons_data() {
        QTest::addColumn<QString>("library");
        // "none" writes no file, "0644" lets group and others read it, and any other value leaves
        // it readable and writable by the owner only.
        QTest::addColumn<QString>("passwordFile");  // "none", "0644", "0600"
        QTest::addColumn<QString>("says");
        const QString noPassword = QStringLiteral("connection to server at \"10.0.0.5\", port 5432 failed: fe_sendauth: no password supplied");
        // The same libpq text appears in the first three rows, so the message is chosen from the
        // password file's state alone: missing, readable by others, or lacking the line.
        QTest::newRow("no password file") << noPassword << "none"
                                          << "数据库服务器要口令,本机没有口令文件 %1。请建立它,只让自己读写(chmod 600 %1),写一行:\n"
                                             "shop-server:5432:kvshop:kvshop:口令";
        QTest::newRow("file others may read") << noPassword << "0644"
                                              << "口令文件 %1 别人也能读写(权限 0644),所以不使用它。请执行: chmod 600 %1";
        // The file reasons() writes holds only an otherserver line, so a 0600 file never has a
        // line for shop-server, which is what this row needs.
        QTest::newRow("file without the line") << noPassword << "0600"
                                               << "口令文件 %1 里没有这个数据库的口令。请加一行:\nshop-server:5432:kvshop:kvshop:口令";
        QTest::newRow("wrong password")
            << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password authentication failed for user \"kvshop\""
            << "0600" << "数据库服务器不接受用户 kvshop 的口令: 请改正口令文件 %1 里的这一行:\nshop-server:5432:kvshop:kvshop:口令";
        // Peer authentication fails over the local socket, so the advice is a password connection
        // to localhost and a localhost line in the file.
        QTest::newRow("peer login on the server itself")
            << "connection to server on socket \"/var/run/postgresql/.s.PGSQL.5432\" failed: FATAL:  Peer authentication failed for "
               "user \"kvshop\""
            << "0600"
            << "数据库服务器只让同名的本机登录用户从本机的 socket 连接用户 kvshop。请在连接参数里用 host=localhost (用口令连接),"
               "口令文件 %1 里写一行:\nlocalhost:5432:kvshop:kvshop:口令";
        QTest::newRow("no such database") << "FATAL:  database \"kvshop\" does not exist" << "0600"
                                          << "数据库服务器上没有数据库 kvshop: 请先在服务器上建立它(createdb),或者改正连接参数里的 dbname";
        QTest::newRow("no such role") << "FATAL:  role \"kvshop\" does not exist" << "0600"
                                      << "数据库服务器上没有用户 kvshop: 请先在服务器上建立它(createuser),或者改正连接参数里的 user";
        QTest::newRow("server not running")
            << "connection to server at \"10.0.0.5\", port 5432 failed: Connection refused\n\tIs the server running on that host "
               "and accepting TCP/IP connections?"
            << "0600" << "数据库服务器没有运行,或者网络不通";
        QTest::newRow("not admitted") << "FATAL:  no pg_hba.conf entry for host \"10.0.0.7\", user \"kvshop\", database \"kvshop\""
                                      << "0600" << "数据库服务器不接受这台电脑的连接: 请在服务器的 pg_hba.conf 里加上这台电脑的网络地址";
        QTest::newRow("unknown host") << "could not translate host name \"shop-server\" to address: Name or service not known"
                                      << "0600" << "找不到数据库服务器 shop-server: 主机名不对,或者网络不通";
        QTest::newRow("timeout") << "connection to server at \"10.0.0.5\", port 5432 failed: timeout expired" << "0600"
                                 << "连接数据库服务器超时: 服务器没有开机,或者网络不通";
    }
    void reasons() {
        QFETCH(QString, library);
        QFETCH(QString, passwordFile);
        QFETCH(QString, says);
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("pgpass"));
        if (passwordFile != QLatin1String("none")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Every row except "none" gets this same single line; only the permissions differ
            // between rows.
            f.write("otherserver:5432:kvshop:kvshop:secret\n");
            f.close();
            QVERIFY(f.setPermissions(passwordFile == QLatin1String("0644")
                                         ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther
                                         : QFile::ReadOwner | QFile::WriteOwner));
        }
        // libpq and ServerConnectReason read the file through this variable. The scope guard
        // unsets it on every return, including the early return of a failed QVERIFY or QCOMPARE,
        // so later tests do not see it.
        qputenv("PGPASSFILE", file.toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("PGPASSFILE"); });
        const ServerAddress a = ParseServerAddress(QStringLiteral("host=shop-server dbname=kvshop user=kvshop"));
        // says.arg(file) fills each %1 with the temporary path, so one row string works for any
        // temporary directory.
        QCOMPARE(ServerConnectReason(a, library), says.arg(file));
        const ServerUnreachableError e(QStringLiteral("host=shop-server dbname=kvshop user=kvshop"), library);
        QCOMPARE(e.message(), QStringLiteral("不能连接数据库服务器 shop-server/kvshop:\n") + says.arg(file));
        // simplified() collapses the library's whitespace, so the "\n\t" in the server-not-running
        // text becomes a single space here.
        QCOMPARE(e.fullText(), e.message() + QLatin1Char('\n') + library.simplified());
    }

    // Opening a shop where no server listens: the open fails with the server named and
    // the reason, the library's words kept.
    void openingWhereNoServerRuns() {
        QTemporaryDir nowhere;
        // A host that is an absolute path makes libpq look for a Unix socket in that directory.
        // The new directory is empty, so the connect fails with "No such file or directory"
        // instead of waiting on a network timeout.
        const QString location = QStringLiteral("host=%1 dbname=kvshop user=kvshop").arg(nowhere.path());
        Database db(QStringLiteral("KVNowhere"));
        try {
            db.open(location);
            QFAIL("opened a shop where no server runs");
        } catch (const ServerUnreachableError& e) {
            // With a socket directory as host, the server is named by 本机 instead of by the path.
            QCOMPARE(e.server(), QStringLiteral("本机/kvshop"));
            QCOMPARE(e.message(), QStringLiteral("不能连接数据库服务器 本机/kvshop:\n数据库服务器没有运行,或者网络不通"));
            QVERIFY2(e.detail().contains(QStringLiteral("No such file or directory")), qPrintable(e.detail()));
        }
    }
};

QTEST_GUILESS_MAIN(TestServerProblems)
#include "tst_serverproblems.moc"
