// The engine on a real database file: opening, errors as the handler shows them,
// transactions and quoting.
#include "TestDatabase.h"
#include "data/ErrorHandler.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

// Each private slot is a Qt Test case, and QTEST_GUILESS_MAIN runs them in order without a GUI. A
// slot ending in _data supplies the rows that QFETCH reads in the test of the same name.
class TestEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesWhatIsNotOurDatabase_data() {
        QTest::addColumn<QString>("content");  // "" : no file at all
        // QString() is null, and the test checks isNull rather than isEmpty, so only the garbage
        // row writes a file before opening.
        QTest::newRow("missing directory") << QString();
        QTest::newRow("garbage file") << QStringLiteral("this is not a database at all, just text");
    }
    void refusesWhatIsNotOurDatabase() {
        QFETCH(QString, content);
        QTemporaryDir tmp;
        const QString dir = tmp.path() + QStringLiteral("/data");
        if (!content.isNull()) {
            QDir().mkpath(dir);
            QFile f(dir + QLatin1Char('/') + QString::fromUtf8(kDatabaseFile));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Repeating the 40-byte ASCII text 200 times writes 8000 bytes, so open meets a file
            // of some size that still is not a database.
            f.write(content.toUtf8().repeated(200));
        }
        Database db;
        try {
            db.open(dir);
            // Open must throw; returning normally ends the test here, and the expected path is the
            // EngineError catch.
            QFAIL("opened");
        } catch (const EngineError& e) {
            QCOMPARE(e.firstCode(), EngineCode::OpenFailed);
        }
        QVERIFY(!db.isOpen());
        // For the missing-directory row, a failed open must leave no directory behind. The garbage
        // row made the directory itself, so the check is skipped there.
        if (content.isNull()) QVERIFY(!QFileInfo::exists(dir));  // nothing created silently
    }

    void errorsReachTheUserInTheSystemsWords_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("key violation") << "INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME) VALUES('U1','x')"
                                       << QStringList{"数据库主键重复"};
        QTest::newRow("too wide") << "INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME) VALUES('U9','一二三四五六七八九十一')"
                                  << QStringList{"数据太大,不能保存数据"};
        QTest::newRow("unknown table") << "SELECT * FROM NO_SUCH_TABLE" << QStringList{"数据库操作错误", "*"};
    }
    void errorsReachTheUserInTheSystemsWords() {
        QFETCH(QString, sql);
        QFETCH(QStringList, shown);
        TestDatabase t;
        // U1 is stored first so that the "key violation" row inserts a duplicate key; the other
        // rows do not touch it.
        t.db().execute(QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME) VALUES('U1','a')"));
        // rec gathers the messages shown through the handler, read back through rec->texts() and
        // rec->messages.
        RecordMessages rec;
        try {
            t.db().execute(sql);
            QFAIL("no error");
        } catch (const std::exception& e) {
            // Any std::exception goes to HandleAppException with a null parent, so the test checks
            // what the user is shown rather than the exception type.
            HandleAppException(nullptr, e);
        }
        const QStringList texts = rec->texts();
        QCOMPARE(texts.size(), shown.size());
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i] != QLatin1String("*")) QCOMPARE(texts[i], shown[i]);
        // With two messages, the second is the engine detail: only its prefix is fixed, and its
        // caption is compared exactly.
        if (shown.size() == 2) {
            QVERIFY(texts[1].startsWith(QStringLiteral("EDBEngineError:ErrorCode: (")));
            QCOMPARE(rec->messages[1].caption, QStringLiteral("错误信息"));
        }
    }

    void auditColumnsTakeAFullUserName() {
        // A user name may use all 20 bytes; every table's audit columns must take it.
        TestDatabase t;
        const QString name = QStringLiteral("一二三四五六七八九十");
        // table.column returns null where a table has no such audit column, so only the columns
        // that exist are checked; table.name labels a failing table.
        for (const TableDef& table : AllTables())
            for (const char* audit : {"CREATE_NAME", "EDIT_NAME", "VERIFY_NAME"})
                if (const ColumnDef* c = table.column(QString::fromUtf8(audit)))
                    QVERIFY2(c->width >= 20, table.name);
        // A too-wide value makes execute throw, as the "too wide" row above shows, so reaching the
        // end means the full name fits in practice.
        t.db().execute(QStringLiteral("INSERT INTO KV_DECIMAL_TABLE(FORM_NAME,CREATE_NAME) VALUES('w',") + Quoted(name) + ')');
    }

    void abortIsSilent() {
        RecordMessages rec;
        HandleAppException(nullptr, Abort());
        QVERIFY(rec->messages.isEmpty());
    }

    void transactionRollsBackUnlessCommitted() {
        TestDatabase t;
        const QString insert = QStringLiteral("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('%1','是')");
        {
            // An uncommitted Transaction rolls back when it leaves scope. The inner one undoes
            // only 'b', the outer commit keeps 'a' and 'c', and 'd' is lost, giving "a,c".
            Transaction outer(t.db());
            t.db().execute(insert.arg(QStringLiteral("a")));
            {
                Transaction inner(t.db());
                t.db().execute(insert.arg(QStringLiteral("b")));
            }  // inner rolled back, outer goes on
            t.db().execute(insert.arg(QStringLiteral("c")));
            outer.commit();
        }
        {
            Transaction lost(t.db());
            t.db().execute(insert.arg(QStringLiteral("d")));
        }
        QCOMPARE(QueryString(QString::fromUtf8(kDatabaseName),
                             QStringLiteral("SELECT group_concat(NAME_ID) FROM SYS_ID_TABLE WHERE NAME_ID IN ('a','b','c','d')")),
                 QStringLiteral("a,c"));
        // After every Transaction has left scope, the depth must be back to zero.
        QCOMPARE(t.db().transactionDepth(), 0);
    }

    // Line saves at the till never copy the log back into the file (that can take long);
    // the next ordinary commit, the payment, does.
    void tillLineSavesLeaveTheLogCopyToTheNextCommit() {
        KVTEST_FILE_ONLY("its write-ahead log");
        TestDatabase t;
        t.db().execute(QStringLiteral("CREATE TABLE PAD(X BLOB)"));
        const QString insert = QStringLiteral("INSERT INTO PAD VALUES(zeroblob(3000))");
        const QString wal = t.db().filePath() + QStringLiteral("-wal");
        // Worked bound: 1200 inserts of 3000-byte blobs take at least one 4096-byte page each, so
        // a log never copied back exceeds 1150 × 4096 = 4,710,400 bytes.
        const qint64 page = 4096;
        for (int i = 0; i < 1200; ++i) {
            // fast lives for one insert only, so each pass is one line save.
            FastCommits fast(t.db());
            t.db().execute(insert);
        }
        QVERIFY2(QFileInfo(wal).size() > 1150 * page, "the log was copied back during the line saves");
        t.db().execute(insert);  // copies back, so the log starts again from its beginning
        const qint64 size = QFileInfo(wal).size();
        for (int i = 0; i < 20; ++i) t.db().execute(insert);
        // The log file is not shortened when writing restarts, so 20 small commits reuse its start
        // and leave its size unchanged; a larger size would mean it never restarted.
        QCOMPARE(QFileInfo(wal).size(), size);
    }

    void quotedValuesAreStoredAndFoundVerbatim() {
        TestDatabase t;
        const QString db = QString::fromUtf8(kDatabaseName);
        // The values hold a quote, a backslash, LIKE wildcards, an injection-shaped text and CJK
        // text with a quote; each must come back unchanged through Quoted.
        for (const QString& v : {QStringLiteral("O'Brien"), QStringLiteral("a\\b%_"), QStringLiteral("' OR '1'='1"),
                                 QStringLiteral("丰和'超市")}) {
            QVERIFY(ExecSql(db, QStringLiteral("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES(") + Quoted(v) +
                                    QStringLiteral(",'是')")));
            QCOMPARE(QueryString(db, QStringLiteral("SELECT NAME_ID FROM SYS_ID_TABLE WHERE NAME_ID = ") + Quoted(v)), v);
        }
        // Unless Quoted doubles its quotes, this text would close the literal and match every row;
        // a count of 0 shows it was compared as one string.
        QCOMPARE(QueryNumber(db, QStringLiteral("SELECT COUNT(*) FROM SYS_ID_TABLE WHERE NAME_ID = ") +
                                     Quoted(QStringLiteral("x' OR '1'='1"))),
                 0.0);
    }

    void statementRunsAgainWithNewValues() {
        TestDatabase t;
        // :N is bound again before each execute, which returns the affected row count, 1 per
        // insert.
        Statement ins = t.db().prepare(QStringLiteral("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES(:N,'是')"));
        for (const QString& n : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            ins.bind(QStringLiteral("N"), n);
            QCOMPARE(ins.execute(), 1);
        }
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_ID_TABLE")), 3);
    }

    void tableListCarriesExtensions() {
        TestDatabase t;
        // true asks for names with the ".DB" suffix, one per table definition.
        const QStringList names = t.db().tableNames(true);
        QVERIFY(names.contains(QStringLiteral("SYS_USER_TABLE.DB")));
        QVERIFY(names.contains(QStringLiteral("BOM_ENDPRODUCT_TABLE.DB")));
        QCOMPARE(names.size(), int(AllTables().size()));
    }

    void likeIsCaseSensitive() {
        TestDatabase t;
        const QString db = QString::fromUtf8(kDatabaseName);
        QVERIFY(ExecSql(db, QStringLiteral("INSERT INTO SYS_ID_TABLE(NAME_ID) VALUES('Apple')")));
        // The lowercase pattern misses 'Apple' and the exact-case pattern finds it, so LIKE here
        // must compare case.
        QCOMPARE(QueryNumber(db, QStringLiteral("SELECT COUNT(*) FROM SYS_ID_TABLE WHERE NAME_ID LIKE '%apple%'")), 0.0);
        QCOMPARE(QueryNumber(db, QStringLiteral("SELECT COUNT(*) FROM SYS_ID_TABLE WHERE NAME_ID LIKE '%App%'")), 1.0);
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
