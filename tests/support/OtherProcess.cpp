/*
 * Starts other processes for tests. RunAdmin runs kvshop-admin once, headless, against a shop home
 * and collects its exit and output. ShopHolderProcess restarts this test executable with
 * KVTEST_HOLD_SHOP set. In the child, a static object built before main opens the shop, prints
 * "ready" and holds the shop until its stdin closes. The parent waits for that line in its
 * constructor and ends the child by closing stdin, or by killing it.
 */
#include "OtherProcess.h"

#include "data/Database.h"
#include "data/ShopUse.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace kvtest {
namespace {

// The child side: a test executable started with KVTEST_HOLD_SHOP becomes the holder
// before its tests would run.
struct HoldWhenAsked {
    // As a static object this runs before main, so a holder child never reaches the tests. Without
    // the variable, construction does nothing.
    HoldWhenAsked() {
        const QByteArray dir = qgetenv("KVTEST_HOLD_SHOP");
        if (dir.isEmpty()) return;
        int code = 0;
        try {
            kv::SetProcessName(QString::fromUtf8(qgetenv("KVTEST_HOLD_WHO")));
            // With KVTEST_HOLD_AS_PROGRAM set, the till comes from kv::TillNumber under the
            // KVSHOP_HOME the parent gave. Otherwise it comes from KVTEST_HOLD_TILL.
            kv::SetProcessTill(qgetenv("KVTEST_HOLD_AS_PROGRAM") == "1" ? kv::TillNumber()
                                                                       : QString::fromUtf8(qgetenv("KVTEST_HOLD_TILL")));
            std::unique_ptr<kv::OpenTill> till;
            if (qgetenv("KVTEST_HOLD_TILLOPEN") == "1") till = std::make_unique<kv::OpenTill>();
            std::unique_ptr<kv::ShopUse> use;
            kv::Database db(QStringLiteral("KVHolder"));
            if (qgetenv("KVTEST_HOLD_MODE") == "exclusive") use = kv::UseShopDirectory(QString::fromUtf8(dir), kv::ShopUseMode::Exclusive);
            else db.open(QString::fromUtf8(dir), kv::Database::OpenMode::ReadOnly);  // holds, changes nothing
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
            char c;
            // Blocks until stdin reaches end of file, when the parent closes its write channel, or
            // a read fails; till, use and db stay alive meanwhile.
            while (::read(0, &c, 1) > 0) {
            }
        } catch (const std::exception& e) {
            // The parent takes this line as its error message.
            std::fprintf(stdout, "failed %s\n", e.what());
            std::fflush(stdout);
            code = 1;
        }
        // _exit skips static destructors and stdio flushing, so all output is flushed first.
        std::fflush(nullptr);
        ::_exit(code);
    }
} holdWhenAsked;

QProcessEnvironment cleanEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVSHOP_HOME"), home);
    // Display variables are removed so the admin program runs headless; the holder switch and
    // KVSHOP_FAULT are not passed on either. The extra values are inserted afterwards in RunAdmin,
    // so they can put any of these back.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KVSHOP_FAULT", "KVTEST_HOLD_SHOP"})
        env.remove(QString::fromLatin1(v));
    return env;
}

}  // namespace

// The admin program is found relative to the test executable's directory.
QString AdminProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/tools/kvshop-admin"); }

AdminRun RunAdmin(const QString& home, const QStringList& args, const QProcessEnvironment& extra) {
    QProcess p;
    QProcessEnvironment env = cleanEnvironment(home);
    for (const QString& k : extra.keys()) env.insert(k, extra.value(k));
    p.setProcessEnvironment(env);
    p.start(AdminProgram(), args);
    // Waits up to five minutes; the result is read whether or not the program finished by then.
    // code is -1 when it crashed.
    p.waitForFinished(300000);
    AdminRun r;
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.code = r.crashed ? -1 : p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

ShopHolderProcess::ShopHolderProcess(const QString& dataDir, const Options& o) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVTEST_HOLD_SHOP"), dataDir);
    env.insert(QStringLiteral("KVTEST_HOLD_WHO"), o.who);
    env.insert(QStringLiteral("KVTEST_HOLD_TILL"), o.till);
    env.insert(QStringLiteral("KVTEST_HOLD_TILLOPEN"), o.tillOpen ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(QStringLiteral("KVTEST_HOLD_MODE"), o.exclusive ? QStringLiteral("exclusive") : QStringLiteral("shared"));
    if (!o.programHome.isEmpty()) {
        env.insert(QStringLiteral("KVSHOP_HOME"), o.programHome);
        env.insert(QStringLiteral("KVTEST_HOLD_AS_PROGRAM"), QStringLiteral("1"));
    }
    process_.setProcessEnvironment(env);
    // The child inherits the whole environment plus the KVTEST_HOLD variables and becomes a holder
    // before any test runs.
    process_.start(QCoreApplication::applicationFilePath(), {});
    // Up to 10 s to start and 30 s for the first output; only the first line decides holding_.
    if (!process_.waitForStarted(10000) || !process_.waitForReadyRead(30000)) {
        error_ = QStringLiteral("the holding process did not start");
        return;
    }
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    holding_ = line == QLatin1String("ready");
    if (!holding_) error_ = line;
}

ShopHolderProcess::~ShopHolderProcess() { leave(); }

void ShopHolderProcess::kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
    holding_ = false;
}

void ShopHolderProcess::leave() {
    if (process_.state() == QProcess::NotRunning) return;
    // Closing stdin ends the child's read loop, so it exits with code 0. After 10 s without
    // exiting, it is killed.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000)) kill();
    holding_ = false;
}

}  // namespace kvtest
