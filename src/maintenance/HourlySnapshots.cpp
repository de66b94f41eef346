/*
 * Takes hourly snapshots by running an external program. A QTimer calls run() every interval.
 * run() starts the program with the argument "snapshot" as a child QProcess, unless the previous
 * one is still running. The finished and start-failure handlers count failures, leave a failure
 * notice through RecordBackupFailure, clear running_ and emit finished(ok). StartHourlySnapshots
 * reads the interval in minutes from BackupSettings and creates nothing when it is zero or less.
 */
#include "maintenance/HourlySnapshots.h"

#include "maintenance/BackupJob.h"
#include "maintenance/MaintenanceWindows.h"
#include "platform/BackupNotice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kv {

THourlySnapshots::THourlySnapshots(QObject* parent, int intervalMs, const QString& program)
    : QObject(parent), program_(program) {
    connect(&timer_, &QTimer::timeout, this, &THourlySnapshots::run);
    timer_.start(intervalMs);
}

THourlySnapshots::~THourlySnapshots() {
    // A snapshot under way finishes on its own: it holds the shop only in shared use.
    if (running_) {
        // Disconnected first, so the handlers, which use this object, cannot run while it is being
        // destroyed. The wait lasts up to 30 s. After it the child QProcess is destroyed together
        // with this object.
        running_->disconnect();
        running_->waitForFinished(30000);
    }
}

void THourlySnapshots::run() {
    // A tick that finds a run still at work is skipped. runs_ counts only the runs actually
    // started.
    if (running_) return;  // the last one is still at work
    ++runs_;
    running_ = new QProcess(this);
    running_->setProcessChannelMode(QProcess::SeparateChannels);
    connect(running_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // Only a normal exit with code 0 counts as success. A crash or a nonzero code is a
        // failure.
        const bool ok = status == QProcess::NormalExit && code == 0;
        if (!ok) {
            ++failures_;
            // Standard error was kept separate from standard output, so its text alone gives the
            // reason. When it is empty, the QProcess error string is used.
            QString reason = QString::fromUtf8(running_->readAllStandardError()).trimmed();
            if (reason.isEmpty()) reason = QStringLiteral("kvshop-admin snapshot: ") + running_->errorString();
            RecordBackupFailure(QStringLiteral("每小时快照没有成功:\n") + reason, QDateTime::currentDateTime());
        }
        // deleteLater, because this code runs inside the process's own signal. Clearing running_
        // lets the next tick start a new run.
        running_->deleteLater();
        running_ = nullptr;
        emit finished(ok);
    });
    connect(running_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // A start failure is handled here because there is no exit to report. Other errors are
        // left to the finished handler.
        if (e != QProcess::FailedToStart) return;
        ++failures_;
        RecordBackupFailure(QStringLiteral("每小时快照没有成功:\n不能启动 ") + program_, QDateTime::currentDateTime());
        running_->deleteLater();
        running_ = nullptr;
        emit finished(false);
    });
    running_->start(program_, {QStringLiteral("snapshot")});
}

QString AdminProgramPath() {
    const QString here = QCoreApplication::applicationDirPath();
    // The search order is: beside the application, then ../tools, then PATH. A candidate found on
    // disk is returned as an absolute path.
    for (const QString& candidate : {here + QStringLiteral("/kvshop-admin"), here + QStringLiteral("/../tools/kvshop-admin")})
        if (QFileInfo(candidate).isExecutable()) return QFileInfo(candidate).absoluteFilePath();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("kvshop-admin"));
    // When nothing is found, the bare name is returned, so the start will look it up again or fail
    // in errorOccurred.
    return onPath.isEmpty() ? QStringLiteral("kvshop-admin") : onPath;
}

QObject* StartHourlySnapshots(QObject* owner) {
    const int minutes = BackupSettings::read().hourlyMinutes;
    if (minutes <= 0) return nullptr;
    // Minutes become milliseconds: 60 minutes gives 3,600,000 ms.
    return new THourlySnapshots(owner, minutes * 60 * 1000, AdminProgramPath());
}

}  // namespace kv
