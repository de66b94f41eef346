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
