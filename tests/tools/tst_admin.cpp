// The maintenance tool as scripts and people use it: exit codes, output format, its
// manners on a terminal, where it leaves the installation marker, a password set anew
// on a real terminal, a shop restored onto a machine without one, and its help, README
// and manual page telling the same.
#include "TestDatabase.h"
#include "OtherProcess.h"
#include "data/PasswordHash.h"
#include "data/PasswordReset.h"
#include "data/SqlFunctions.h"
#include "platform/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Outcome of one finished run of the admin program: its exit code and the whole of both output
// streams, decoded as UTF-8.
struct Run {
    int code;
    QString out;
    QString err;
};

// Starts the admin program with the test's own environment, KVSHOP_HOME pointing at the given
// home, and any extra variables laid over that. It waits up to a minute, then reads both streams,
// so each holds everything the program wrote.
Run runAdmin(const QString& home, const QStringList& args, const QProcessEnvironment& extra = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVSHOP_HOME"), home);
    // The extra variables are inserted after KVSHOP_HOME, so an extra entry of that name would
    // replace the home given.
    for (const QString& k : extra.keys()) env.insert(k, extra.value(k));
    p.setProcessEnvironment(env);
    p.start(kvtest::AdminProgram(), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A throwaway installation. A temporary directory whose "home" subfolder is passed as KVSHOP_HOME;
// that folder is not created here. Other paths the test needs live beside it in the same
// directory, which is removed with the object.
class Admin {
public:
    // home_ is set in the body because it depends on dir_, which is declared first and so is
    // already constructed.
    Admin() { home_ = dir_.path() + QStringLiteral("/home"); }
    Run run(const QStringList& args) { return runAdmin(home_, args); }
    // A path inside the same temporary directory, beside home: path("shop/data") gives
    // "<tmp>/shop/data".
    QString path(const QString& rel) const { return dir_.path() + QLatin1Char('/') + rel; }

private:
    QTemporaryDir dir_;
    QString home_;
};

// True when the installation marker file named by kv::kInstallMarker sits directly in dir, not in
// a subfolder.
bool hasMarker(const QString& dir) { return QFile::exists(dir + QLatin1Char('/') + QString::fromUtf8(kv::kInstallMarker)); }

// What kvshop-admin showed on its terminal and wrote to its outputs.
struct TerminalRun {
    // Exit code and the process's own stdout and stderr, which stay QProcess pipes.
    Run run;
    // The raw bytes read from the pty master: what the terminal displayed, prompts included,
    // decoded as UTF-8 at the end.
    QString screen;
};

// kvshop-admin in a session of its own whose terminal is a real pty (none when
// withTerminal is false). Each answer is typed as a person types it, after the prompt
// for it appeared.
TerminalRun runOnTerminal(const QString& home, const QStringList& args, const QStringList& answers, bool withTerminal) {
    // Opens the master side and prepares the slave. Any failure returns code -1 with "no pty" in
    // err, so the test's comparisons fail at once instead of waiting for prompts.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {{-1, {}, QStringLiteral("no pty")}, {}};
    // The slave's path, copied into the child-side lambda below, since that lambda runs in the
    // child after the fork.
    const QByteArray slave = ptsname(master);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVSHOP_HOME"), home);
    p.setProcessEnvironment(env);
    // Runs in the child before exec. setsid leaves it a session leader with no controlling
    // terminal. Without the open it keeps none, which is the "no terminal" case. Standard streams
    // are not redirected, so output to them reaches run.out/err, and only what the program shows
    // on the terminal reaches screen.
    p.setChildProcessModifier([slave, withTerminal] {
        ::setsid();
        // The first terminal a session leader opens becomes its controlling terminal.
        if (withTerminal) [[maybe_unused]] const int fd = ::open(slave.constData(), O_RDWR);
    });
    p.start(kvtest::AdminProgram(), args);
    QByteArray screen;
    // Drains the master while poll reports data within ms milliseconds. Each pass waits up to ms
    // again, so it returns after ms of quiet, or when read reports end or an error.
    const auto readScreen = [&](int ms) {
        pollfd pf{master, POLLIN, 0};
        char buf[1024];
        while (::poll(&pf, 1, ms) > 0) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            screen.append(buf, n);
        }
    };
    // The prompt's UTF-8 bytes, counted in the raw screen bytes so a multibyte character split
    // across reads cannot hide it.
    const QByteArray prompt = QStringLiteral("口令: ").toUtf8();
    // Answer i is typed only once the prompt has shown i+1 times. The repeat prompt checked in
    // resetPassword ends with the same text, so it counts as the second: the first answer follows
    // the first prompt, the second answer follows the repeat.
    for (qsizetype i = 0; i < answers.size(); ++i) {
        QElapsedTimer waited;
        waited.start();
        // Waits at most 20 seconds per prompt, or until the process has ended. waitForFinished(0)
        // lets QProcess notice an exit so state() becomes NotRunning.
        while (screen.count(prompt) <= i && waited.elapsed() < 20000 && p.state() != QProcess::NotRunning) {
            readScreen(100);
            p.waitForFinished(0);
        }
        // A prompt that never came stops the typing, and the later answers are never sent. The run
        // is then judged by its code and output alone.
        if (screen.count(prompt) <= i) break;
        // The newline ends the line the way Enter does on a terminal.
        const QByteArray line = answers[i].toUtf8() + '\n';
        [[maybe_unused]] const ssize_t w = ::write(master, line.constData(), size_t(line.size()));
    }
    // After the program has ended, one last read collects what it put on the terminal last, before
    // the master is closed.
    p.waitForFinished(60000);
    readScreen(100);
    ::close(master);
    return {{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())},
            QString::fromUtf8(screen)};
}

// The whole file as UTF-8, or an empty string when it cannot be opened. helpAndReadmeAgree treats
// empty as a missing README.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The names of a help's section ("Commands:", "Options:"): the first word of each row.
QStringList sectionNames(const QString& help, const QString& section) {
    // Collects after the exact header line and stops at the first empty line after it. Only rows
    // indented by exactly two spaces count. Continuation lines indented further are skipped.
    QStringList names;
    bool in = false;
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        if (line == section) {
            in = true;
        } else if (in && line.isEmpty()) {
            break;
        } else if (in && line.startsWith(QStringLiteral("  ")) && line.size() > 2 && line[2] != QLatin1Char(' ')) {
            names << line.mid(2).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(','));
        }
    }
    return names;
}

// Columns a terminal gives a line: Chinese characters take two.
int columnsOf(const QString& line) {
    // Counts UTF-16 units, and every unit from U+1100 up counts as two. "备份 ok" gives 2+2+1+1+1 =
    // 7 columns.
    int n = 0;
    for (const QChar c : line) n += c.unicode() >= 0x1100 ? 2 : 1;
    return n;
}

// The shop location registered in the home's engine.ini. It is empty when the file or key is
// absent, which the tests read as "nothing registered".
QString aliasIn(const QString& home) {
    return QSettings(home + QStringLiteral("/engine.ini"), QSettings::IniFormat).value(QStringLiteral("Aliases/KVAShopLink")).toString();
}

}  // namespace

// Each private slot is one test, and a slot ending in _data supplies its rows. Every test builds
// its own home, so no state passes between tests.
class TestAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What a person or a script sees on a mistake, and how they find the help.
    void manners_data() {
        // Expected exit codes: 0 on success, 2 for a wrong command line, 1 when the command itself
        // fails.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("stream");  // "out" or "err"
        QTest::addColumn<QString>("shows");
        // The whole version line including its newline, so no other text may follow the version on
        // that line.
        const QString version = QStringLiteral("kvshop-admin ") + kv::ProgramVersion() + QLatin1Char('\n');
        QTest::newRow("version") << QStringList{"--version"} << 0 << "out" << version;
        QTest::newRow("help") << QStringList{"--help"} << 0 << "out" << "Usage: kvshop-admin COMMAND";
        // With no command at all, the usage goes to stderr and the code is 2, unlike --help.
        QTest::newRow("no command") << QStringList{} << 2 << "err" << "Usage: kvshop-admin COMMAND";
        QTest::newRow("unknown command") << QStringList{"bogus"} << 2 << "err"
                                         << "kvshop-admin: unknown command 'bogus'\nTry 'kvshop-admin --help'.\n";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "err" << "kvshop-admin: Unknown option 'bogus'";
        QTest::newRow("a command's help") << QStringList{"backup", "--help"} << 0 << "out"
                                          << "Usage: kvshop-admin backup [OPTIONS] [DIR|ARCHIVE]\n";
        QTest::newRow("help before the command") << QStringList{"--help", "verify-archive"} << 0 << "out"
                                                 << "Usage: kvshop-admin verify-archive [OPTIONS] ARCHIVE\n";
        QTest::newRow("missing argument") << QStringList{"verify-archive"} << 2 << "err"
                                          << "kvshop-admin: verify-archive: missing ARCHIVE\nTry 'kvshop-admin verify-archive --help'.";
        QTest::newRow("missing archive or undo") << QStringList{"restore"} << 2 << "err"
                                                 << "kvshop-admin: restore: missing ARCHIVE (or --undo, or --hourly TIME; one of them)\n"
                                                    "Try 'kvshop-admin restore --help'.";
        QTest::newRow("extra argument") << QStringList{"tables", "x"} << 2 << "err"
                                        << "kvshop-admin: tables: unexpected argument 'x'";
        QTest::newRow("a command's unknown option") << QStringList{"backup", "--nope"} << 2 << "err"
                                                    << "kvshop-admin: backup: Unknown option 'nope'";
        // The engine's error text, here naming the missing table, reaches stderr with code 1.
        QTest::newRow("the engine's words") << QStringList{"sql", "SELECT * FROM NOPE"} << 1 << "err" << "NOPE";
        QTest::newRow("a file that is not there") << QStringList{"import-goods", "/no/such.csv"} << 1 << "err"
                                                  << "文件不能打开: /no/such.csv\n";
    }
    void manners() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, stream);
        QFETCH(QString, shows);
        Admin a;
        // A shop is created first, so rows that need one (sql, import-goods) reach the failing
        // step they test.
        QCOMPARE(a.run({QStringLiteral("create-database"), a.path(QStringLiteral("shop/data"))}).code, 0);
        const Run r = a.run(args);
        QCOMPARE(r.code, code);
        // Only containment is checked, so the output may hold more. A failure prints both streams.
        QVERIFY2((stream == QLatin1String("out") ? r.out : r.err).contains(shows), qPrintable(r.out + r.err));
        // Never a class name, a box caption, a line that is none or the path it was built in.
        static const QRegularExpression noise(QStringLiteral("^\\[|^line 0:|\\bE[A-Z]\\w*Error\\b|Exception:|/src/tools/"),
                                              QRegularExpression::MultilineOption);
        QVERIFY2(!noise.match(r.out + r.err).hasMatch(), qPrintable(r.out + r.err));
    }

    // The help lists every command whole within a terminal's 80 columns, and the README
    // names each and has the pictures it shows.
    void helpAndReadmeAgree() {
        Admin a;
        // Only the top-level help is taken once; each command's own help is fetched inside the
        // loop.
        const Run help = a.run({QStringLiteral("--help")});
        const QStringList commands = sectionNames(help.out, QStringLiteral("Commands:"));
        QVERIFY(commands.contains(QStringLiteral("create-database")));
        QVERIFY(commands.contains(QStringLiteral("reset-password")));
        const QString readme = readText(QStringLiteral(KV_SOURCE_DIR "/README.md"));
        QVERIFY(!readme.isEmpty());
        // The pictures it shows are in the tree (not ignored away).
        for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("!\\[[^]]*\\]\\(([^)]+)\\)")).globalMatch(readme))
            QVERIFY2(QFileInfo(QStringLiteral(KV_SOURCE_DIR "/") + m.captured(1)).size() > 0, qPrintable(m.captured(1)));
        // Every command in the help must appear in the README as "kvshop-admin <command>" and must
        // answer its own --help with code 0.
        for (const QString& command : commands) {
            QVERIFY2(readme.contains(QStringLiteral("kvshop-admin ") + command), qPrintable(command));
            const Run own = a.run({command, QStringLiteral("--help")});
            QCOMPARE(own.code, 0);
            // The top help is checked again with each command's help; any line over 80 terminal
            // columns fails.
            for (const QString& line : (help.out + own.out).split(QLatin1Char('\n')))
                QVERIFY2(columnsOf(line) <= 80, qPrintable(line));
        }
    }

    // The manual page as man shows it: each command on one tag line with all its options.
    void manualPageTagLines() {
        QProcess man;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A width of 100 lets the longest tag lines stay whole. The C.UTF-8 locale keeps man's
        // output in UTF-8.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("100"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        man.setProcessEnvironment(env);
        // --warnings sends formatting warnings to stderr, which must stay empty. -l renders the
        // page from the source tree, not from an installed copy.
        man.start(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), QStringLiteral(KV_SOURCE_DIR "/docs/kvshop-admin.1")});
        // waitForStarted fails when man cannot be run, and the test is then skipped, not failed.
        if (!man.waitForStarted()) QSKIP("man (package man-db) is not installed: the manual page is not rendered");
        QVERIFY(man.waitForFinished(60000));
        QCOMPARE(man.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(man.readAllStandardError()), QString());
        QString page = QString::fromUtf8(man.readAllStandardOutput());
        // Removes any character followed by a backspace: the overstrike man uses for bold and
        // underline when it does not write to a terminal.
        page.remove(QRegularExpression(QStringLiteral(".\b")));  // overstrike
        // Maps the minus sign and the hyphen character to ASCII '-', so options compare equal to
        // the help's text.
        page.replace(QChar(0x2212), QLatin1Char('-')).replace(QChar(0x2010), QLatin1Char('-'));
        Admin a;
        for (const QString& command : sectionNames(a.run({QStringLiteral("--help")}).out, QStringLiteral("Commands:"))) {
            // A tag line is seven spaces, then the command as a whole word. The whole line is
            // captured so its options can be searched.
            const QRegularExpressionMatch tag =
                QRegularExpression(QStringLiteral("(?m)^ {7}") + QRegularExpression::escape(command) + QStringLiteral("\\b.*$")).match(page);
            QVERIFY2(tag.hasMatch(), qPrintable(command + QStringLiteral(" has no tag line in the manual page")));
            // Each option the command's help lists, except "-h", must appear on that one tag line.
            for (const QString& option : sectionNames(a.run({command, QStringLiteral("--help")}).out, QStringLiteral("Options:")))
                if (option != QLatin1String("-h"))
                    QVERIFY2(tag.captured().contains(option), qPrintable(tag.captured() + QStringLiteral(" lacks ") + option));
        }
    }

    // A forgotten password: typed twice on the terminal without echo, hashed, and in the
    // till's audit trail; anything else changes nothing.
    void resetPassword_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("password");  // what logs on afterwards
        // The first answer has spaces around it and the second has none, yet they match and "新口令
        // 1" logs on: surrounding spaces are dropped.
        QTest::newRow("set anew") << "A01" << QStringList{" 新口令 1 ", "新口令 1"} << true << 0 << "口令改变成功: A01 张三"
                                  << "新口令 1";
        // A stopped user still gets a new password, and the output says the user is stopped.
        QTest::newRow("a stopped user is told") << "B02" << QStringList{"neu", "neu"} << true << 0 << "已停用" << "neu";
        QTest::newRow("typed differently") << "A01" << QStringList{"neu1", "neu2"} << true << 1 << "不一致" << "alt";
        QTest::newRow("nothing typed") << "A01" << QStringList{"", ""} << true << 1 << "必须输入新口令" << "alt";
        // An unknown user gets no prompt, so nothing is typed, and the stored passwords stay as
        // they were.
        QTest::newRow("unknown user") << "Z99" << QStringList{} << true << 1 << "没有找到用户: Z99" << "alt";
        // Without a controlling terminal the command refuses before prompting.
        QTest::newRow("no terminal") << "A01" << QStringList{} << false << 1 << "没有终端" << "alt";
    }
    void resetPassword() {
        QFETCH(QString, user);
        QFETCH(QStringList, typed);
        QFETCH(bool, terminal);
        QFETCH(int, code);
        QFETCH(QString, says);
        QFETCH(QString, password);
        // Both users start with the hash of "alt", bound once as :P for both rows.
        kvtest::TestDatabase t;
        t.db().execute(QStringLiteral("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, USE_PASSWORD, SYS_USER, STOP_RIGHT) "
                                      "VALUES ('A01', '张三', :P, '是', '有效'), ('B02', '李四', :P, '否', '停用')"),
                       {{QStringLiteral("P"), kv::HashPassword(QStringLiteral("alt"))}});
        const TerminalRun r = runOnTerminal(t.home(), {QStringLiteral("reset-password"), user}, typed, terminal);
        QCOMPARE(r.run.code, code);
        QVERIFY2((r.run.out + r.run.err).contains(says), qPrintable(r.run.out + r.run.err + r.screen));
        // Nothing typed may show on the screen; the trimmed form is searched, so the surrounding
        // spaces do not hide an echo.
        for (const QString& answer : typed)
            if (!answer.trimmed().isEmpty()) QVERIFY2(!r.screen.contains(answer.trimmed()), qPrintable(r.screen));
        // Whenever answers were typed, the repeat prompt must have shown.
        if (!typed.isEmpty()) QVERIFY2(r.screen.contains(QStringLiteral("再输入一次新口令: ")), qPrintable(r.screen));
        // Z99 does not exist, so the unchanged row of A01 is checked in its place.
        const QString id = user == QLatin1String("Z99") ? QStringLiteral("A01") : user;
        const QString stored = kv::QueryString(QString::fromUtf8(kv::kDatabaseName),
                                               QStringLiteral("SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID = '%1'").arg(id));
        QVERIFY(kv::VerifyPassword(password, stored));
        // "alt" still logs on only in the rows where it is the expected password, so a failed run
        // changed nothing.
        QCOMPARE(kv::VerifyPassword(QStringLiteral("alt"), stored), password == QLatin1String("alt"));
        // One audit row per successful reset, none otherwise. arg() leaves "%%" as it is, and LIKE
        // reads both signs as wildcards, so any NEW_VALUE starting "kvshop-admin " matches.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_TILL_AUDIT_TABLE WHERE AUDIT_KIND = '重设口令' AND USE_ID = '%1' "
                                        "AND NEW_VALUE LIKE 'kvshop-admin %%'").arg(id)),
                 code == 0 ? 1 : 0);
    }

    // Another till joins the shop: a place that holds no shop is refused and registers
    // nothing; the shop's own location is registered and read from the new machine.
    void anotherTillJoinsTheShop() {
        kvtest::TestDatabase t;
        // The quote and the Chinese characters test that the name survives the new machine's sql
        // output.
        t.db().execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME) VALUES ('G1', 'O''Brien 苹果')"));
        QTemporaryDir till;
        const QString home = till.filePath(QStringLiteral("home"));
        QString noShop = till.filePath(QStringLiteral("empty"));
        // On a server run the place without a shop is an empty server database; otherwise it is an
        // empty folder.
        if (kvtest::OnServer()) noShop = kvtest::NewEmptyServerDatabase();
        else QVERIFY(QDir().mkpath(noShop));
        // Refused with code 1, and no alias may be written for the new home.
        const Run refused = runAdmin(home, {QStringLiteral("use"), noShop});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("数据库打开过程发生错误")), qPrintable(refused.err));
        QCOMPARE(aliasIn(home), QString());

        // The same command given the shop's real location registers it, and sql then reads the
        // shop from the new home.
        const Run joined = runAdmin(home, {QStringLiteral("use"), t.location()});
        QVERIFY2(joined.code == 0, qPrintable(joined.err));
        QCOMPARE(aliasIn(home), t.location());
        QCOMPARE(runAdmin(home, {QStringLiteral("sql"), QStringLiteral("SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE")}).out,
                 QStringLiteral("ENDPRODUCT_NAME\nO'Brien 苹果\n"));
    }

    // A new machine gets the shop from its archive in one command: the alias is
    // registered for the default folder or the place given. A refusal or a damaged
    // archive registers nothing and leaves nothing behind.
    void restoreOnNewMachine_data() {
        QTest::addColumn<QString>("target");  // "default", "folder", "occupied", "server", "shop here"
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("default folder") << "default" << false << 0 << "备份的数据库文件已成功恢复";
        QTest::newRow("folder given") << "folder" << false << 0 << "备份的数据库文件已成功恢复";
        QTest::newRow("server database given") << "server" << false << 0 << "备份的数据库文件已成功恢复";
        QTest::newRow("damaged archive") << "default" << true << 1 << "备份的数据库文件恢复失败";
        QTest::newRow("damaged archive, server") << "server" << true << 1 << "备份的数据库文件恢复失败";
        QTest::newRow("folder in use") << "occupied" << false << 1 << "数据目录不是空目录";
        QTest::newRow("a shop is here already") << "shop here" << false << 1 << "已经指向超市的数据库";
    }
    void restoreOnNewMachine() {
        QFETCH(QString, target);
        QFETCH(bool, damaged);
        QFETCH(int, code);
        QFETCH(QString, says);
        // Server rows need a database server, which only some runs have.
        if (target == QLatin1String("server") && !kvtest::OnServer()) QSKIP("no database server in this run (the _pg run has one)");
        kvtest::TestDatabase t;
        t.db().execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME) VALUES ('G1', 'O''Brien 苹果')"));
        QTemporaryDir fresh;
        QVERIFY(QDir().mkpath(fresh.filePath(QStringLiteral("bk"))));
        // The backup goes into a folder, and the program reports the archive's path on stdout.
        const Run b = runAdmin(t.home(), {QStringLiteral("backup"), fresh.filePath(QStringLiteral("bk"))});
        QVERIFY2(b.code == 0, qPrintable(b.err));
        // The archive path is everything after the first full-width colon of that report.
        QString archive = b.out.trimmed().section(QStringLiteral("："), 1);
        if (damaged) {
            QVERIFY(QFile::copy(archive, fresh.filePath(QStringLiteral("damaged"))));
            archive = fresh.filePath(QStringLiteral("damaged"));
            QFile f(archive);
            // Halving the copy's size truncates the archive, and the restore must then fail.
            QVERIFY(f.resize(f.size() / 2));
        }
        // "shop here" restores into the test shop's home, which already has an alias; every other
        // row uses a fresh home.
        const QString home = target == QLatin1String("shop here") ? t.home() : fresh.filePath(QStringLiteral("home"));
        const QString before = aliasIn(home);
        // With no --to, the restored shop is expected under XDG_DATA_HOME, set below to
        // fresh/share, so at fresh/share/kvshop/data.
        QString place = fresh.filePath(QStringLiteral("share/kvshop/data"));
        QStringList args{QStringLiteral("restore"), archive};
        if (target == QLatin1String("server")) {
            place = kvtest::NewEmptyServerDatabase();
        } else if (target != QLatin1String("default")) {
            place = fresh.filePath(QStringLiteral("elsewhere/data"));
            // The occupied row puts one file in the target folder before the restore.
            if (target == QLatin1String("occupied")) {
                QVERIFY(QDir().mkpath(place));
                QFile mine(place + QStringLiteral("/mine.txt"));
                QVERIFY(mine.open(QIODevice::WriteOnly));
            }
        }
        if (target != QLatin1String("default")) args << QStringLiteral("--to") << place;
        // Holds only XDG_DATA_HOME; runAdmin lays it over the system environment.
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_DATA_HOME"), fresh.filePath(QStringLiteral("share")));
        const Run r = runAdmin(home, args, env);
        QCOMPARE(r.code, code);
        QVERIFY2((r.out + r.err).contains(says), qPrintable(r.out + r.err));
        const bool server = target == QLatin1String("server");
        if (code == 0) {
            // On success the alias names exactly the place restored to, the default folder
            // included.
            QCOMPARE(aliasIn(home), place);
            QCOMPARE(runAdmin(home, {QStringLiteral("sql"), QStringLiteral("SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE")}).out,
                     QStringLiteral("ENDPRODUCT_NAME\nO'Brien 苹果\n"));
            if (!server) {
                // Group and others must have neither read nor write permission on the restored
                // file.
                const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                                        QFileDevice::WriteOther;
                QCOMPARE(QFileInfo(place + QStringLiteral("/kvshop.sqlite")).permissions() & others, QFileDevice::Permissions());
                // The marker sits in the data folder's parent, for the default fresh/share/kvshop,
                // because the restore made that parent.
                QVERIFY(hasMarker(QFileInfo(place).absolutePath()));
            }
        } else {
            // On failure the alias stays as it was: empty for a fresh home, the shop's own for
            // "shop here".
            QCOMPARE(aliasIn(home), before);
            if (target == QLatin1String("occupied")) {
                // Hidden files are listed as well, so the failed restore left nothing beside
                // mine.txt.
                QCOMPARE(QDir(place).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mine.txt")});
            } else if (server) {
                // As its administrator made it: a shop can still be created there.
                QCOMPARE(runAdmin(fresh.filePath(QStringLiteral("other")), {QStringLiteral("create-database"), place}).code, 0);
            } else if (target == QLatin1String("default")) {
                // Neither the default data folder nor its parent may be left behind.
                QVERIFY(!QFileInfo::exists(place));
                QVERIFY(!QFileInfo::exists(QFileInfo(place).absolutePath()));
            }
        }
        // The server database is dropped at the end of the test.
        if (server) kvtest::DropServerDatabase(place);
    }

    void createQueryAndList() {
        Admin a;
        const Run created = a.run({QStringLiteral("create-database"), a.path(QStringLiteral("shop/data"))});
        QCOMPARE(created.code, 0);
        // create-database made "shop" as well as "shop/data", so the marker belongs on "shop".
        QVERIFY(hasMarker(a.path(QStringLiteral("shop"))));  // a parent we made is ours

        // The table name is used with its ".DB" suffix, unquoted here and quoted in the SELECT;
        // both forms must reach the same table. The output "1" is the count of rows inserted.
        QCOMPARE(a.run({QStringLiteral("sql"), QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE.DB (ENDPRODUCT_ID,"
                                                              "ENDPRODUCT_NAME,ENDPRODUCT_NUMBER,COST_PRICE,CREATE_DATE) "
                                                              "VALUES ('G1','O''Brien 苹果',2.5,3,'12/31/2026')")})
                     .out,
                 QStringLiteral("1\n"));
        // ENDPRODUCT_NUMBER*7.8 is 2.5*7.8, which must print as 19.5.
        const Run q = a.run({QStringLiteral("sql"), QStringLiteral("SELECT ENDPRODUCT_NAME,ENDPRODUCT_NUMBER,COST_PRICE,"
                                                                   "CREATE_DATE,EDIT_DATE,ENDPRODUCT_NUMBER*7.8 AS T "
                                                                   "FROM \"BOM_ENDPRODUCT_TABLE.DB\"")});
        QCOMPARE(q.code, 0);
        // Tab-separated with a header row. '12/31/2026' comes back as 2026-12-31, 3 prints without
        // decimals, and the NULL EDIT_DATE prints as nothing between tabs.
        QCOMPARE(q.out, QStringLiteral("ENDPRODUCT_NAME\tENDPRODUCT_NUMBER\tCOST_PRICE\tCREATE_DATE\tEDIT_DATE\tT\n"
                                       "O'Brien 苹果\t2.5\t3\t2026-12-31\t\t19.5\n"));

        // tables lists one name per line, names keeping their ".DB" suffix.
        const QStringList tables = a.run({QStringLiteral("tables")}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(tables.contains(QStringLiteral("SYS_USER_TABLE.DB")));
        QVERIFY(tables.contains(QStringLiteral("KV_POS_SELL_TABLE.DB")));
    }

    // The till's audit rows of the days asked for, tab-separated; a wrong date is refused.
    void auditByDates() {
        Admin a;
        QCOMPARE(a.run({QStringLiteral("create-database"), a.path(QStringLiteral("shop/data"))}).code, 0);
        // Two rows, one second on either side of midnight, so the date bounds are tested exactly.
        QCOMPARE(a.run({QStringLiteral("sql"),
                        QStringLiteral("INSERT INTO SYS_TILL_AUDIT_TABLE(AUDIT_TIME,AUDIT_KIND,USE_NAME,OLD_VALUE,NEW_VALUE) VALUES"
                                       "('2026-12-11 23:59:59','修改价格','O''Brien','3','2.5'),"
                                       "('2026-12-12 00:00:00','打开钱箱','张三',NULL,'F8')")})
                     .out,
                 QStringLiteral("2\n"));
        // --to 2026-12-11 takes in 23:59:59 of that day but not the row at 00:00:00 of the next.
        const Run r = a.run({QStringLiteral("audit"), QStringLiteral("--from"), QStringLiteral("2026-12-01"),
                             QStringLiteral("--to"), QStringLiteral("2026-12-11")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("AUDIT_TIME\tAUDIT_KIND\tUSE_ID\tUSE_NAME\tSELL_ID\tSELL_RECORD_ID\tENDPRODUCT_ID\t"
                                       "ENDPRODUCT_NAME\tOLD_VALUE\tNEW_VALUE\tTILL_ID\n"
                                       "2026-12-11 23:59:59\t修改价格\t\tO'Brien\t\t\t\t\t3\t2.5\t\n"));
        // For the 12th alone, the header plus one row gives two newlines.
        QCOMPARE(a.run({QStringLiteral("audit"), QStringLiteral("--from"), QStringLiteral("2026-12-12"), QStringLiteral("--to"),
                        QStringLiteral("2026-12-12")})
                     .out.count(QLatin1Char('\n')),
                 2);
        // A date not in ISO form is refused, and the message names the expected form.
        const Run bad = a.run({QStringLiteral("audit"), QStringLiteral("--from"), QStringLiteral("12/01/2026")});
        QVERIFY(bad.code != 0);
        QVERIFY(bad.err.contains(QStringLiteral("YYYY-MM-DD")));
    }

    // A date is the whole of the option's value: junk after it, before it or a time with
    // it is refused, never read as the date it begins with.
    void datesAreWholeDates_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        // Each value comes close to an ISO date without being one: junk after it, spaces around
        // it, a time, a newline, a one-digit day, a sign, full-width digits.
        for (const char* value : {"2026-12-01junk", "2026-12-01 ", " 2026-12-01", "2026-12-01T08:00", "2026-12-01\n", "2026-12-1",
                                  "+2026-12-01", "２０２６-12-01"}) {
            // addRow builds the row name printf-style from the value.
            QTest::addRow("audit --from %s", value) << "audit" << "--from" << QString::fromUtf8(value);
            QTest::addRow("audit --to %s", value) << "audit" << "--to" << QString::fromUtf8(value);
        }
        QTest::newRow("settle --date with junk") << "settle" << "--date" << "2026-12-01junk";
    }
    void datesAreWholeDates() {
        QFETCH(QString, command);
        QFETCH(QString, option);
        QFETCH(QString, value);
        // No shop exists in this home, so the expected code 2 shows the date is refused while the
        // arguments are read.
        Admin a;  // refused before any shop is looked for
        const Run r = a.run({command, option, value});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("YYYY-MM-DD")), qPrintable(r.err));
        // Nothing may reach stdout; the refusal goes to stderr alone.
        QCOMPARE(r.out, QString());
    }

    void refusalsAndErrors() {
        Admin a;
        QDir().mkpath(a.path(QStringLiteral("full")));
        QFile f(a.path(QStringLiteral("full/keep.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A folder that already holds a file is refused with code 1, and the file stays.
        const Run full = a.run({QStringLiteral("create-database"), a.path(QStringLiteral("full"))});
        QCOMPARE(full.code, 1);
        QVERIFY(!full.err.isEmpty());
        QVERIFY(QFile::exists(a.path(QStringLiteral("full/keep.txt"))));

        // The home has no alias yet, so sql fails with 1, not 2: the command line itself is right.
        QCOMPARE(a.run({QStringLiteral("sql"), QStringLiteral("SELECT 1")}).code, 1);  // no alias yet
        QCOMPARE(a.run({}).code, 2);
        QCOMPARE(a.run({QStringLiteral("frobnicate")}).code, 2);

        QCOMPARE(a.run({QStringLiteral("create-database"), a.path(QStringLiteral("ok/data"))}).code, 0);
        // An SQL syntax error gives code 1, an error on stderr, and nothing on stdout.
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
        // The data folder goes into a "home" folder that already held a file before.
        QCOMPARE(a.run({QStringLiteral("create-database"), a.path(QStringLiteral("home/data"))}).code, 0);
        // That parent was not made by the program, so it must not get the marker.
        QVERIFY(!hasMarker(a.path(QStringLiteral("home"))));
        // Deleting table files in that unmarked folder must return 0 and leave notes.db in place.
        QCOMPARE(kv::DeleteTableFiles(a.path(QStringLiteral("home"))), 0);
        QVERIFY(QFile::exists(a.path(QStringLiteral("home/notes.db"))));
    }
};

// A main on QCoreApplication without a GUI. The moc output is included because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
