// The program run as a command: help and version on the terminal without a display,
// a start without a display refused with the reason, an argument it does not know
// refused; and its manual page names what its help names.
#include "platform/Version.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void answers_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM; none: no display at all
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << "" << 0 << "Usage: kvshop [--help] [--version]\n" << "";
        QTest::newRow("short help") << QStringList{"-h"} << "" << 0 << "Usage: kvshop [--help] [--version]\n" << "";
        QTest::newRow("version") << QStringList{"--version"} << "" << 0 << "kvshop " + kv::ProgramVersion() + "\n" << "";
        QTest::newRow("no display") << QStringList{} << "" << 1 << "" << "kvshop: no display (DISPLAY is not set)";
        QTest::newRow("unknown argument") << QStringList{"bogus"} << "offscreen" << 2 << ""
                                          << "kvshop: unknown argument 'bogus'\nTry 'kvshop --help'.\n";
    }
    void answers() {
        QFETCH(QStringList, args);
        QFETCH(QString, platform);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(v));
        if (!platform.isEmpty()) env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("KVSHOP_HOME"), home.path());  // were it to start, never on a real shop
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/kvshop"), args);
        QVERIFY(p.waitForFinished(20000));  // answered, never left waiting on a window
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), code);
        const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        QVERIFY(!QFile::exists(home.path() + QStringLiteral("/engine.ini")));
    }

    // What the help names, the manual page names too.
    void manualPageAgrees() {
        QFile page(QStringLiteral(KV_SOURCE_DIR "/docs/kvshop.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        for (const char* words : {"\\-\\-help", "\\-\\-version", "KVSHOP_HOME", "XDG_DATA_HOME", "DISPLAY", "kvshop-admin"})
            QVERIFY2(text.contains(QString::fromLatin1(words)), words);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
