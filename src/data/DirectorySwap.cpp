/*
 * Puts a prepared folder in the data directory's place and repairs a swap that a killed process
 * left half done. SwapDataDirectories writes and syncs a journal, locks it, renames data to old
 * and staging to data, then deletes old and the journal. RecoverDirectorySwap reads that journal
 * and, if it can take the lock, works out from which of the three folders exist how far the swap
 * got.
 */
#include "data/DirectorySwap.h"

#include "data/SafeFiles.h"
#include "data/ShopUse.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kv {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Takes a non-blocking write lock on the whole file, tied to this open file description, so it is
// released when the descriptor closes or the process dies. False means another descriptor holds
// it.
bool lockJournal(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

struct Journal {
    QString data, staging, old;
    QString who;
    qint64 pid = 0;
};

// Records this process's who and pid, not the fields of j, so recovery can name whoever still
// holds the lock.
QByteArray journalText(const Journal& j) {
    return QStringLiteral("data=%1\nstaging=%2\nold=%3\nwho=%4\npid=%5\n")
        .arg(j.data, j.staging, j.old, ThisProcess().who)
        .arg(::getpid())
        .toUtf8();
}

// Lines without '=' and unknown keys are skipped; a value is split at the first '=' only, so it
// may contain '='.
Journal parseJournal(const QByteArray& bytes) {
    Journal j;
    for (const QByteArray& raw : bytes.split('\n')) {
        const qsizetype eq = raw.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = raw.left(eq);
        const QString value = QString::fromUtf8(raw.mid(eq + 1));
        if (key == "data") j.data = value;
        else if (key == "staging") j.staging = value;
        else if (key == "old") j.old = value;
        else if (key == "who") j.who = value;
        else if (key == "pid") j.pid = value.toLongLong();
    }
    return j;
}

bool exists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

}  // namespace

// Follows at most 40 links. Only the parent is made canonical, so a last component that does not
// exist, or a dangling link target, still yields a path. If the parent cannot be resolved, the
// cleaned path is returned as it is.
QString RealFolder(const QString& path) {
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    for (int links = 0; links < 40 && QFileInfo(p).isSymLink(); ++links) p = QDir::cleanPath(QFileInfo(p).symLinkTarget());
    const QFileInfo fi(p);
    const QString parent = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? p : QDir(parent).filePath(fi.fileName());
}

// Example: /srv/shop/data gives /srv/shop/.kvshop-swap-data, beside the real folder.
QString SwapJournalPath(const QString& dataDir) {
    const QFileInfo fi(RealFolder(dataDir));
    return fi.absolutePath() + QStringLiteral("/.kvshop-swap-") + fi.fileName();
}

bool FaultArmed(const char* name) { return qEnvironmentVariable("KVSHOP_FAULT") == QLatin1String(name); }

void FaultPoint(const char* name) {
    if (qEnvironmentVariable("KVSHOP_FAULT") == QLatin1String(name)) ::raise(SIGKILL);
}

QString SwapDataDirectories(const QString& stagingDir, const QString& dataDirectory) {
    // Renaming a link would put the new data on the link's disk and leave the linked folder behind.
    const QString dataDir = RealFolder(dataDirectory);
    const QString staging = QDir::cleanPath(QDir(stagingDir).absolutePath());
    const QString parent = QFileInfo(dataDir).absolutePath();
    const bool hadData = QFileInfo::exists(dataDir);
    // The old name is made unique by the current time in milliseconds; with no current data it
    // stays empty, and exists() then reports false for it.
    Journal j{dataDir, staging,
              hadData ? parent + QStringLiteral("/.kvshop-old-") + QString::number(QDateTime::currentMSecsSinceEpoch())
                      : QString()};

    const QString journalPath = SwapJournalPath(dataDir);
    // O_EXCL makes the open fail while an earlier journal is still there, so a second swap cannot
    // start over an unrecovered one.
    const int fd = ::open(native(journalPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode(parent));
    if (fd < 0) return QStringLiteral("不能建立文件: ") + journalPath;
    const QByteArray text = journalText(j);
    const bool written = lockJournal(fd) && ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size()) &&
                         ::fsync(fd) == 0;
    auto finish = [&] {
        ::unlink(native(journalPath).constData());
        SyncDirectory(parent);
        ::close(fd);
    };
    // The journal and its directory entry must be on disk before anything is renamed, or a crash
    // could leave moved folders with no record of the swap.
    if (!written || !SyncDirectory(parent)) {
        finish();
        return QStringLiteral("不能写入文件: ") + journalPath;
    }
    FaultPoint("swap-journal-written");
    // Each step below is checked, and on failure the journal is deleted, so the data directory is
    // left as it was.
    if (hadData && ::rename(native(dataDir).constData(), native(j.old).constData()) != 0) {
        finish();
        return QStringLiteral("不能替换数据目录: ") + dataDir;
    }
    FaultPoint("swap-between-renames");
    if (::rename(native(staging).constData(), native(dataDir).constData()) != 0) {
        // Puts the old data back under its name, so a failed second rename leaves the data
        // directory as it was.
        if (hadData) ::rename(native(j.old).constData(), native(dataDir).constData());
        finish();
        return QStringLiteral("不能替换数据目录: ") + dataDir;
    }
    // Both renames are made durable before old is deleted. The journal goes last, so a crash while
    // deleting leaves data and old with no staging, and recovery then deletes old.
    SyncDirectory(parent);
    FaultPoint("swap-renamed");
    if (hadData) QDir(j.old).removeRecursively();
    finish();
    return {};
}

void RecoverDirectorySwap(const QString& dataDirectory) {
    const QString journalPath = SwapJournalPath(dataDirectory);
    if (!QFileInfo::exists(journalPath)) return;
    const int fd = ::open(native(journalPath).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    QByteArray bytes;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, n);
    const Journal j = parseJournal(bytes);
    // The journal is read before the lock is tried. A failed lock means a live process is
    // swapping, so its recorded who and pid go into the busy error.
    if (!lockJournal(fd)) {
        ::close(fd);
        ShopHolder h;
        h.who = j.who;
        h.pid = j.pid;
        h.exclusive = true;
        throw ShopBusyError(ExclusiveHolderText({h}), {h});
    }
    const QString parent = QFileInfo(journalPath).absolutePath();
    // An empty data path means the journal could not be parsed; only the journal is removed.
    // Example: data missing, staging present: staging becomes data, then old (if any) is deleted.
    if (!j.data.isEmpty()) {
        const bool data = exists(j.data), staging = exists(j.staging), old = exists(j.old);
        if (!data && staging) {
            // Stopped between the renames: the prepared folder was complete, so it goes in.
            ::rename(native(j.staging).constData(), native(j.data).constData());
        } else if (!data && old) {
            ::rename(native(j.old).constData(), native(j.data).constData());
        } else if (data && staging && !old) {
            // Stopped before anything moved: the prepared folder is a dead run's.
            QDir(j.staging).removeRecursively();
        }
        SyncDirectory(parent);
        if (exists(j.data) && exists(j.old) && !exists(j.staging)) QDir(j.old).removeRecursively();
    }
    ::unlink(native(journalPath).constData());
    SyncDirectory(parent);
    ::close(fd);
}

}  // namespace kv
