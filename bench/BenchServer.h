#pragma once
// A private PostgreSQL server for a benchmark, started in a temporary folder through
// scripts/pg-test-server and stopped at the end, also when the run is interrupted
// (Ctrl-C or a kill stop the server and remove its folder and the shop's).

#include "BenchImport.h"
#include "BenchShop.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ---- cleaning up after a signal ----

QByteArray ScriptPath = KVSHOP_SOURCE_DIR "/scripts/pg-test-server";
QByteArray ServerDir;
// Built before any signal can come, so the handler only forks, execs and waits.
const char* StopArgv[4] = {};
const char* RemoveArgv[4] = {};
// The folder of the shop in use, removed as well.
QByteArray ShopDir;
const char* RemoveShopArgv[4] = {"/bin/rm", "-rf", nullptr, nullptr};

void stopServer() {
    if (ServerDir.isEmpty()) return;
    QProcess::execute(QString::fromUtf8(ScriptPath), {QStringLiteral("stop"), QString::fromUtf8(ServerDir)});
    ServerDir.clear();
}

void runAndWait(const char* const* argv) {
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    if (child > 0) waitpid(child, nullptr, 0);
}

// Ctrl-C or a kill stops the private server and removes its folder as well: fork and
// exec are safe in a handler.
void onSignal(int sig) {
    if (StopArgv[0]) {
        runAndWait(StopArgv);
        runAndWait(RemoveArgv);
    }
    if (RemoveShopArgv[2]) runAndWait(RemoveShopArgv);
    _exit(128 + sig);
}

// Names the shop's folder to the handler while the shop lives.
struct ShopFolder {
    explicit ShopFolder(const BenchShop& shop) {
        ShopDir = shop.tmp.path().toUtf8();
        RemoveShopArgv[2] = ShopDir.constData();
    }
    ~ShopFolder() { RemoveShopArgv[2] = nullptr; }
};


// ---- the private server ----

// A connection string without a database name, or empty after printing why.
QString startServer(const QString& folder) {
    if (!QFile::exists(QString::fromUtf8(ScriptPath))) {
        std::printf("server: not started: %s is missing\n", ScriptPath.constData());
        return {};
    }
    if (!QFile::exists(BenchAdmin())) {
        std::printf("server: not started: kvshop-admin not found at %s (set KVSHOP_ADMIN)\n", qPrintable(BenchAdmin()));
        return {};
    }
    ServerDir = folder.toUtf8();
    StopArgv[0] = ScriptPath.constData();
    StopArgv[1] = "stop";
    StopArgv[2] = ServerDir.constData();
    RemoveArgv[0] = "/bin/rm";
    RemoveArgv[1] = "-rf";
    RemoveArgv[2] = ServerDir.constData();
    QProcess p;
    p.start(QString::fromUtf8(ScriptPath), {QStringLiteral("start"), folder, QStringLiteral("--template"), BenchAdmin()});
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QByteArray why = (p.readAllStandardError() + p.readAllStandardOutput()).trimmed();
        std::printf("server: not started: %s\n", why.isEmpty() ? qPrintable(p.errorString()) : why.constData());
        stopServer();
        return {};
    }
    std::printf("server: private, in %s; it runs without fsync and with synchronous_commit off, while the embedded "
                "engine syncs each payment to the disk\n", qPrintable(folder));
    return QStringLiteral("host=%1 user=kvtest").arg(folder);
}

// Installs the handlers that clean up after a signal.
void CleanUpOnSignals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, onSignal);
}

}  // namespace
