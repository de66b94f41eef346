/*
 * Keeps files in the data folders private and crash-tolerant. Modes follow whether the parent is
 * group-writable, and new content goes to a synced temporary file that is then renamed into place.
 * StagingDir claims a random hidden folder by holding an open-file-description lock on its owner
 * file; RemoveDeadStaging, run later, deletes folders whose owner file no lock holds. The order of
 * creating, locking and renaming that owner file is what keeps a live folder from being taken for
 * a dead one.
 */
#include "data/SafeFiles.h"

#include "data/DirectorySwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// A failed stat counts as not group-writable, which gives the stricter 0600 and 0700 modes.
bool groupWritable(const QString& folder) {
    struct stat st {};
    return ::stat(native(folder).constData(), &st) == 0 && (st.st_mode & S_IWGRP);
}

// A write lock over the whole file on its own open file description: dropped by the
// kernel when the process dies.
bool lockWhole(int fd, short type, bool wait = false) {
    // Zeroed start and length cover the whole file; without wait, the call fails at once when
    // another description holds a conflicting lock.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0;
}

bool lockedByOther(const QString& file) {
    const int fd = ::open(native(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    // Asks through a fresh description, so a lock this process holds through another descriptor
    // also counts as held; a file that cannot be opened counts as unlocked.
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

}  // namespace

unsigned PrivateFileMode(const QString& folder) { return groupWritable(folder) ? 0660 : 0600; }

// 02770 adds the set-group-ID bit, so entries made inside take the folder's group.
unsigned PrivateDirMode(const QString& parent) { return groupWritable(parent) ? 02770 : 0700; }

bool MakePrivateDir(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir()) return true;
    const QString parent = QFileInfo(clean).absolutePath();
    // Missing parents are made private too: ~/.local/share/kvshop holds the shop.
    if (parent != clean && !QFileInfo(parent).isDir() && !MakePrivateDir(parent)) return false;
    const unsigned mode = PrivateDirMode(parent);
    if (::mkdir(native(clean).constData(), mode) == 0) ::chmod(native(clean).constData(), mode);  // past the umask
    else if (errno != EEXIST) return false;
    // A folder made by someone else between the check and mkdir passes here without its mode being
    // changed.
    return QFileInfo(clean).isDir();
}

bool MakePrivateFile(const QString& path) {
    return ::chmod(native(path).constData(), PrivateFileMode(QFileInfo(path).absolutePath())) == 0;
}

bool SyncFile(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SyncDirectory(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool MoveNoReplace(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Any other error, EEXIST included, means the rename was refused.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag (a FAT stick): a hard link cannot replace either.
    if (::link(native(from).constData(), native(to).constData()) == 0) {
        ::unlink(native(from).constData());
        return true;
    }
    // When link fails for another reason, a plain rename is tried, but only after checking that to
    // does not exist.
    if (errno == EEXIST || QFileInfo::exists(to)) return false;
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath();
    const QString temp = folder + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".new-") +
                         QString::number(QRandomGenerator::global()->generate(), 16);
    // O_EXCL refuses an existing temporary name instead of writing through it; fchmod then sets
    // the mode the umask may have narrowed.
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode(folder));
    if (fd < 0) return false;
    ::fchmod(fd, PrivateFileMode(folder));
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin.
        ok = n > 0;
        done += ok ? n : 0;
    }
    // Synced before the rename, so the name never points at content that is still only in memory;
    // on any failure the temporary file goes and path keeps its old content.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(native(temp).constData(), native(path).constData()) == 0;
    if (!ok) {
        ::unlink(native(temp).constData());
        return false;
    }
    // Makes the rename durable; its result does not change the answer.
    SyncDirectory(folder);
    return true;
}

StagingDir::StagingDir(const QString& parent, const QString& kind) {
    const QString base = QDir(parent).absolutePath() + QStringLiteral("/.kvshop-") + kind + QLatin1Char('-');
    for (int attempt = 0; attempt < 20 && path_.isEmpty(); ++attempt) {
        QString candidate = base;
        const quint32 r = QRandomGenerator::global()->generate();
        // Six characters taken from successive five-bit slices of one random number, each modulo
        // 36.
        for (int i = 0; i < 6; ++i) candidate += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[(r >> (i * 5)) % 36]);
        if (::mkdir(native(candidate).constData(), PrivateDirMode(parent)) != 0) {
            // A taken name costs one of the 20 attempts; any other mkdir error ends construction
            // with error_ set.
            if (errno == EEXIST) continue;
            error_ = QString::fromLocal8Bit(strerror(errno)) + QStringLiteral(": ") + candidate;
            return;
        }
        FaultPoint(QStringLiteral("staging-made-%1").arg(kind).toUtf8().constData());
        // Locked under another name first: an owner file is never seen unlocked while we live.
        const QString owner = candidate + QLatin1Char('/') + QString::fromLatin1(kStagingOwnerFile);
        const QString fresh = owner + QStringLiteral(".new");
        ownerFd_ = ::open(native(fresh).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (ownerFd_ < 0 || !lockWhole(ownerFd_, F_WRLCK) ||
            ::rename(native(fresh).constData(), native(owner).constData()) != 0) {
            const int failure = errno;
            error_ = QString::fromLocal8Bit(strerror(failure)) + QStringLiteral(": ") + owner;
            if (ownerFd_ >= 0) ::close(ownerFd_);
            ownerFd_ = -1;
            // Another run took the folder for a dead one's before we owned it: another name.
            if (failure == ENOENT) {
                ::unlink(native(fresh).constData());
                ::rmdir(native(candidate).constData());
                error_.clear();
                continue;
            }
            QDir(candidate).removeRecursively();
            return;
        }
        path_ = candidate;
    }
    // Reached after 20 taken names with no other error.
    if (path_.isEmpty() && error_.isEmpty()) error_ = QStringLiteral("不能建立临时文件夹: ") + base;
}

StagingDir::~StagingDir() {
    // The folder is removed before the descriptor closes, so the lock holds until the folder is
    // gone.
    if (!path_.isEmpty() && !keep_) QDir(path_).removeRecursively();
    if (ownerFd_ >= 0) ::close(ownerFd_);
}

QString StagingDir::filePath(const QString& name) const { return path_ + QLatin1Char('/') + name; }

void StagingDir::keep() {
    keep_ = true;
    // Still under our lock while the file goes: nobody can take the folder for a dead one.
    char link[64];
    // The folder may have been renamed since, so the owner file's current path comes from the
    // descriptor's /proc link; if that read fails, the file stays.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", ownerFd_);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n > 0) {
        target[n] = 0;
        ::unlink(target);
    }
}

QStringList RemoveDeadStaging(const QString& parent) {
    QStringList removed;
    const QDir dir(parent);
    // The names StagingDir gives; a swap's old folder (".kvshop-old-<time>") is its journal's business.
    static const QRegularExpression staging(QStringLiteral("^\\.kvshop-[a-z]+-[a-z0-9]{6}$"));
    for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral(".kvshop-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString folder = fi.absoluteFilePath();
        const QString owner = folder + QLatin1Char('/') + QString::fromLatin1(kStagingOwnerFile);
        // An owner file exists only after it was locked, so an unlocked one means its owner died.
        if (QFileInfo::exists(owner)) {
            if (lockedByOther(owner)) continue;
            if (QDir(folder).removeRecursively()) removed << folder;
            continue;
        }
        // Killed before it owned the folder: nothing in it but perhaps the owner file it
        // was making. A live maker that loses the folder so makes another one.
        if (!staging.match(fi.fileName()).hasMatch()) continue;
        const QString fresh = owner + QStringLiteral(".new");
        const QStringList inside = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!(inside.isEmpty() || (inside == QStringList{QFileInfo(fresh).fileName()} && !lockedByOther(fresh)))) continue;
        ::unlink(native(fresh).constData());
        if (::rmdir(native(folder).constData()) == 0) removed << folder;
    }
    return removed;
}

}  // namespace kv
