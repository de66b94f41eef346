// The benchmarks as a developer runs them on their own machine: --help prints the usage
// and runs nothing, and a run never touches the user's own shop settings (it starts its
// private server with a home of its own, and its shops in temporary folders).
#include "TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

// A program with HOME in a fresh folder and no KVSHOP_HOME, as a user's shell has it.
Run runAsUser(const QString& home, const QString& program, const QStringList& args, int ms) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char* v : {"KVSHOP_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "KVSHOP_BENCH_SERVER", "KVSHOP_BENCH_ENGINES"})
        env.remove(QString::fromLatin1(v));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Everything a run left in the user's home.
QStringList leftIn(const QString& home) {
    QStringList files;
    QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(home).relativeFilePath(it.next());
    return files;
}

bool serverInstalled() { return !QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(); }

}  // namespace

class TestBenchManners : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every benchmark: --help prints its usage at once, runs nothing and leaves nothing.
    void helpRunsNothing_data() {
        QTest::addColumn<QString>("bench");
        for (const QString& name : QDir(QStringLiteral(KV_BENCH_DIR)).entryList({QStringLiteral("bench_*")}, QDir::Files | QDir::Executable))
            QTest::newRow(qPrintable(name)) << name;
    }
    void helpRunsNothing() {
        QFETCH(QString, bench);
        if (kvtest::OnServer()) QSKIP("the same on either engine: run once, in the file run");
        QTemporaryDir home;
        QElapsedTimer t;
        t.start();
        const Run r = runAsUser(home.path(), QStringLiteral(KV_BENCH_DIR "/") + bench, {QStringLiteral("--help")}, 20000);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Usage: ") + bench), qPrintable(r.out + r.err));
        QCOMPARE(leftIn(home.path()), QStringList());
        const Run wrong = runAsUser(home.path(), QStringLiteral(KV_BENCH_DIR "/") + bench, {QStringLiteral("--no-such-option")}, 20000);
        QCOMPARE(wrong.code, 2);
        QVERIFY2(wrong.err.contains(QStringLiteral("Usage: ") + bench), qPrintable(wrong.err));
    }

    // The tills benchmark starts its private server and its shops; the user's home keeps
    // no engine.ini pointing at them once they are gone.
    void aRunLeavesTheUsersSettingsAlone() {
        if (kvtest::OnServer()) QSKIP("the benchmark starts a server of its own: run once, in the file run");
        if (!serverInstalled()) QSKIP("PostgreSQL server programs not installed (Debian package postgresql)");
        QTemporaryDir home;
        const Run r = runAsUser(home.path(), QStringLiteral(KV_BENCH_DIR "/bench_tills"),
                                {QStringLiteral("1"), QStringLiteral("1000"), QStringLiteral("0")}, 240000);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("8 tills")), qPrintable(r.out + r.err));
        QCOMPARE(leftIn(home.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBenchManners)
#include "tst_benchmanners.moc"
