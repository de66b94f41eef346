// The maintenance tool as scripts use it: exit codes, output format, and where it
// leaves the installation marker.
#include "data/SqlFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code;
    QString out;
    QString err;
};

class Admin {
public:
    Admin() { home_ = dir_.path() + QStringLiteral("/home"); }
    Run run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVSHOP_HOME"), home_);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/tools/kvshop-admin"), args);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString path(const QString& rel) const { return dir_.path() + QLatin1Char('/') + rel; }

private:
    QTemporaryDir dir_;
    QString home_;
};

bool hasMarker(const QString& dir) { return QFile::exists(dir + QLatin1Char('/') + QString::fromUtf8(kv::kInstallMarker)); }

}  // namespace

class TestAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createQueryAndList() {
        Admin a;
        const Run created = a.run({QStringLiteral("create-database"), a.path(QStringLiteral("shop/data"))});
        QCOMPARE(created.code, 0);
        QVERIFY(hasMarker(a.path(QStringLiteral("shop"))));  // a parent we made is ours

        QCOMPARE(a.run({QStringLiteral("sql"), QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE.DB (ENDPRODUCT_ID,"
                                                              "ENDPRODUCT_NAME,ENDPRODUCT_NUMBER,COST_PRICE,CREATE_DATE) "
                                                              "VALUES ('G1','O''Brien 苹果',2.5,3,'12/31/2026')")})
                     .out,
                 QStringLiteral("1\n"));
        const Run q = a.run({QStringLiteral("sql"), QStringLiteral("SELECT ENDPRODUCT_NAME,ENDPRODUCT_NUMBER,COST_PRICE,"
                                                                   "CREATE_DATE,EDIT_DATE,ENDPRODUCT_NUMBER*7.8 AS T "
                                                                   "FROM \"BOM_ENDPRODUCT_TABLE.DB\"")});
        QCOMPARE(q.code, 0);
        QCOMPARE(q.out, QStringLiteral("ENDPRODUCT_NAME\tENDPRODUCT_NUMBER\tCOST_PRICE\tCREATE_DATE\tEDIT_DATE\tT\n"
                                       "O'Brien 苹果\t2.5\t3\t2026-12-31\t\t19.5\n"));

        const QStringList tables = a.run({QStringLiteral("tables")}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(tables.contains(QStringLiteral("SYS_USER_TABLE.DB")));
        QVERIFY(tables.contains(QStringLiteral("KV_POS_SELL_TABLE.DB")));
    }

    // The till's audit rows of the days asked for, tab-separated; a wrong date is refused.
    void auditByDates() {
        Admin a;
        QCOMPARE(a.run({QStringLiteral("create-database"), a.path(QStringLiteral("shop/data"))}).code, 0);
        QCOMPARE(a.run({QStringLiteral("sql"),
                        QStringLiteral("INSERT INTO SYS_TILL_AUDIT_TABLE(AUDIT_TIME,AUDIT_KIND,USE_NAME,OLD_VALUE,NEW_VALUE) VALUES"
                                       "('2026-12-11 23:59:59','修改价格','O''Brien','3','2.5'),"
                                       "('2026-12-12 00:00:00','打开钱箱','张三',NULL,'F8')")})
                     .out,
                 QStringLiteral("2\n"));
        const Run r = a.run({QStringLiteral("audit"), QStringLiteral("--from"), QStringLiteral("2026-12-01"),
                             QStringLiteral("--to"), QStringLiteral("2026-12-11")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("AUDIT_TIME\tAUDIT_KIND\tUSE_ID\tUSE_NAME\tSELL_ID\tSELL_RECORD_ID\tENDPRODUCT_ID\t"
                                       "ENDPRODUCT_NAME\tOLD_VALUE\tNEW_VALUE\n"
                                       "2026-12-11 23:59:59\t修改价格\t\tO'Brien\t\t\t\t\t3\t2.5\n"));
        QCOMPARE(a.run({QStringLiteral("audit"), QStringLiteral("--from"), QStringLiteral("2026-12-12"), QStringLiteral("--to"),
                        QStringLiteral("2026-12-12")})
                     .out.count(QLatin1Char('\n')),
                 2);
        const Run bad = a.run({QStringLiteral("audit"), QStringLiteral("--from"), QStringLiteral("12/01/2026")});
        QVERIFY(bad.code != 0);
        QVERIFY(bad.err.contains(QStringLiteral("YYYY-MM-DD")));
    }

    void refusalsAndErrors() {
        Admin a;
        QDir().mkpath(a.path(QStringLiteral("full")));
        QFile f(a.path(QStringLiteral("full/keep.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const Run full = a.run({QStringLiteral("create-database"), a.path(QStringLiteral("full"))});
        QCOMPARE(full.code, 1);
        QVERIFY(!full.err.isEmpty());
        QVERIFY(QFile::exists(a.path(QStringLiteral("full/keep.txt"))));

        QCOMPARE(a.run({QStringLiteral("sql"), QStringLiteral("SELECT 1")}).code, 1);  // no alias yet
        QCOMPARE(a.run({}).code, 2);
        QCOMPARE(a.run({QStringLiteral("frobnicate")}).code, 2);

        QCOMPARE(a.run({QStringLiteral("create-database"), a.path(QStringLiteral("ok/data"))}).code, 0);
        const Run bad = a.run({QStringLiteral("sql"), QStringLiteral("SELEC * FROM SYS_USER_TABLE")});
        QCOMPARE(bad.code, 1);
        QVERIFY(bad.out.isEmpty());
        QVERIFY(!bad.err.isEmpty());
    }

    // Start-up deletes table files in the marked folder: a folder that held other
    // things before (a home, /tmp) must never be marked.
    void sharedParentIsNeverMarked() {
        Admin a;
        QDir().mkpath(a.path(QStringLiteral("home")));
        QFile other(a.path(QStringLiteral("home/notes.db")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QCOMPARE(a.run({QStringLiteral("create-database"), a.path(QStringLiteral("home/data"))}).code, 0);
        QVERIFY(!hasMarker(a.path(QStringLiteral("home"))));
        QCOMPARE(kv::DeleteTableFiles(a.path(QStringLiteral("home"))), 0);
        QVERIFY(QFile::exists(a.path(QStringLiteral("home/notes.db"))));
    }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
