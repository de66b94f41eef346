// The use of a shop kept in a data directory. kvshop.lock carries one byte-range lock
// per process (shared: a read lock, exclusive: a write lock, converted in place). Locks
// belong to the open file (OFD locks): the kernel drops them when the process dies,
// and two opens in one process still see each other. Each process also keeps a file in
// kvshop.users/ under a write lock, saying who it is; a file nobody locks is a dead
// process's and is removed by whoever lists the users. Exclusive use also asks the
// database file's own locks, which no deleted file takes away.

#include "data/Database.h"
#include "data/SafeFiles.h"
#include "data/ShopUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kv {

QList<ShopUse*>& LiveShopUses();

namespace {

constexpr const char* kLockFile = "kvshop.lock";
constexpr const char* kUsersDir = "kvshop.users";

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The path an open file has now (it follows renames of its folder).
QString pathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return {};
    return QFile::decodeName(QByteArray(target, int(n)));
}

bool setLock(int fd, short type, off_t start, off_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool lockedByOther(int fd) {
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

QString oneLine(QString s) { return s.replace(QLatin1Char('\n'), QLatin1Char(' ')); }

ShopHolder parseHolder(const QByteArray& bytes) {
    ShopHolder h;
    for (const QByteArray& raw : bytes.split('\n')) {
        const qsizetype eq = raw.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = raw.left(eq);
        const QString value = QString::fromUtf8(raw.mid(eq + 1));
        if (key == "who") h.who = value;
        else if (key == "till") h.till = value;
        else if (key == "tillopen") h.tillOpen = value == QLatin1String("1");
        else if (key == "user") h.user = value;
        else if (key == "host") h.host = value;
        else if (key == "pid") h.pid = value.toLongLong();
        else if (key == "since") h.since = QDateTime::fromString(value, Qt::ISODate);
        else if (key == "mode") h.exclusive = value == QLatin1String("exclusive");
    }
    return h;
}

// What this process holds of one shop; every use of that shop in the process shares it.
struct Hold {
    dev_t dev = 0;
    ino_t ino = 0;
    int lockFd = -1;
    int userFd = -1;  // -1 in a folder we may not write
    int shared = 0, exclusive = 0;
    QDateTime since = QDateTime::currentDateTime();

    QString folder() const { return QFileInfo(pathOf(lockFd)).absolutePath(); }

    QByteArray describe() const {
        const ShopIdentity& id = ThisProcess();
        QByteArray text;
        auto line = [&](const char* key, const QString& value) {
            text += key;
            text += '=';
            text += oneLine(value).toUtf8();
            text += '\n';
        };
        line("who", id.who);
        line("till", id.till);
        line("tillopen", id.tillOpen ? QStringLiteral("1") : QStringLiteral("0"));
        line("user", id.user);
        line("host", QSysInfo::machineHostName());
        line("pid", QString::number(::getpid()));
        line("since", since.toString(Qt::ISODate));
        line("mode", exclusive > 0 ? QStringLiteral("exclusive") : QStringLiteral("shared"));
        return text;
    }

    void publish() const {
        if (userFd < 0) return;
        const QByteArray text = describe();
        if (::pwrite(userFd, text.constData(), size_t(text.size()), 0) == ssize_t(text.size()))
            [[maybe_unused]] int r = ::ftruncate(userFd, off_t(text.size()));
    }

    ~Hold() {
        if (userFd >= 0) {
            const QString path = pathOf(userFd);
            if (!path.isEmpty()) ::unlink(native(path).constData());
            ::close(userFd);
        }
        if (lockFd >= 0) ::close(lockFd);
    }
};

std::recursive_mutex& registryMutex() {
    static std::recursive_mutex m;
    return m;
}

QList<std::weak_ptr<Hold>>& holds() {
    static QList<std::weak_ptr<Hold>> list;
    return list;
}

std::shared_ptr<Hold> findHold(dev_t dev, ino_t ino) {
    holds().removeIf([](const std::weak_ptr<Hold>& w) { return w.expired(); });
    for (const auto& weak : holds())
        if (auto h = weak.lock(); h && h->dev == dev && h->ino == ino) return h;
    return nullptr;
}

// Every live use in the folder; the files of dead processes go on the way.
QList<ShopHolder> listHolders(const QString& folder, int ownUserFd) {
    QList<ShopHolder> list;
    QString own;
    if (ownUserFd >= 0) own = QFileInfo(pathOf(ownUserFd)).fileName();
    const QDir users(folder + QLatin1Char('/') + QString::fromLatin1(kUsersDir));
    for (const QFileInfo& fi : users.entryInfoList({QStringLiteral("*.use")}, QDir::Files | QDir::Hidden)) {
        const int fd = ::open(native(fi.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const bool self = fi.fileName() == own;
        if (!self && !lockedByOther(fd)) {
            ::close(fd);
            ::unlink(native(fi.absoluteFilePath()).constData());
            continue;
        }
        QByteArray bytes;
        char buf[1024];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, n);
        ::close(fd);
        ShopHolder h = parseHolder(bytes);
        h.self = self;
        list << h;
    }
    return list;
}

// The processes other than this one that hold one of the files through the engine's
// own locks (the database file and its shared-memory file carry a read lock of every
// connection while it is open). Read from /proc/locks: nothing is opened here, so no
// lock of this process is dropped, and every user's processes are listed. A dead
// process holds no lock.
QList<qint64> processesLocking(const QStringList& files) {
    struct Id {
        dev_t dev;
        ino_t ino;
    };
    QList<Id> ids;
    for (const QString& f : files) {
        struct stat st {};
        if (::stat(native(f).constData(), &st) == 0) ids.append({st.st_dev, st.st_ino});
    }
    QList<qint64> pids;
    if (ids.isEmpty()) return pids;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return pids;
    // "1: POSIX  ADVISORY  READ 1234 fe:00:10954283 128 128"; "->" marks a waiter.
    const auto opens = [&](qint64 pid) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        const QStringList entries = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        if (entries.isEmpty()) return true;  // not ours to look into: the lock is taken as it is
        for (const QString& e : entries) {
            struct stat st {};
            if (::stat(native(fds.filePath(e)).constData(), &st) != 0) continue;
            for (const Id& id : ids)
                if (st.st_dev == id.dev && st.st_ino == id.ino) return true;
        }
        return false;
    };
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f.contains("->") || f[1] != "POSIX") continue;
        const qint64 pid = f[4].toLongLong();
        const QList<QByteArray> where = f[5].split(':');
        if (pid <= 0 || pid == ::getpid() || where.size() != 3 || pids.contains(pid)) continue;
        const unsigned major = where[0].toUInt(nullptr, 16), minor = where[1].toUInt(nullptr, 16);
        const ino_t ino = ino_t(where[2].toULongLong());
        for (const Id& id : ids) {
            if (id.ino != ino) continue;
            // The kernel names some file systems' devices otherwise than stat does: then
            // the process's open files say whether it is this file.
            if ((major == ::major(id.dev) && minor == ::minor(id.dev)) || opens(pid)) {
                pids << pid;
                break;
            }
        }
    }
    return pids;
}

QString processName(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

// The other processes that have the shop in the folder open: those that say so in
// kvshop.users, and those whose engine holds the database file (also when kvshop.lock
// or kvshop.users were deleted). A second use of this very process is none of them.
QList<ShopHolder> otherUsers(const QString& folder, int ownUserFd) {
    QList<ShopHolder> others;
    QList<qint64> named;
    for (const ShopHolder& h : listHolders(folder, ownUserFd)) {
        if (h.self || h.pid == ::getpid()) continue;
        others << h;
        named << h.pid;
    }
    const QString db = folder + QLatin1Char('/') + QString::fromUtf8(kDatabaseFile);
    for (const qint64 pid : processesLocking({db, db + QStringLiteral("-shm")})) {
        if (named.contains(pid)) continue;
        ShopHolder h;
        h.pid = pid;
        h.who = processName(pid);
        others << h;
    }
    return others;
}

class DirectoryShopUse : public ShopUse {
public:
    DirectoryShopUse(std::shared_ptr<Hold> hold, ShopUseMode mode) : hold_(std::move(hold)), mode_(mode) {
        LiveShopUses().append(this);
    }
    ~DirectoryShopUse() override {
        LiveShopUses().removeOne(this);
        std::lock_guard lock(registryMutex());
        if (mode_ == ShopUseMode::Exclusive) releaseExclusive();
        --hold_->shared;
    }

    ShopUseMode mode() const override { return mode_; }

    void makeExclusive() override {
        std::lock_guard lock(registryMutex());
        makeExclusiveLocked();
    }

    // With the registry locked.
    void makeExclusiveLocked() {
        if (mode_ == ShopUseMode::Exclusive) return;
        if (hold_->exclusive == 0) {
            if (hold_->lockFd < 0 || !setLock(hold_->lockFd, F_WRLCK, 0, 1)) {
                const QList<ShopHolder> all = listHolders(hold_->folder(), hold_->userFd);
                QList<ShopHolder> others;
                for (const ShopHolder& h : all)
                    if (!h.self) others << h;
                if (hold_->lockFd < 0) throw ShopBusyError(QStringLiteral("数据目录不能写入,不能独占使用数据库"), others);
                throw ShopBusyError(InUseText(others), others);
            }
            // Our lock file may be one made anew after someone deleted the old one.
            const QList<ShopHolder> others = otherUsers(hold_->folder(), hold_->userFd);
            if (!others.isEmpty()) {
                setLock(hold_->lockFd, F_RDLCK, 0, 1);
                throw ShopBusyError(InUseText(others), others);
            }
        }
        ++hold_->exclusive;
        mode_ = ShopUseMode::Exclusive;
        hold_->publish();
    }

    void makeShared() override {
        if (mode_ == ShopUseMode::Shared) return;
        std::lock_guard lock(registryMutex());
        releaseExclusive();
        mode_ = ShopUseMode::Shared;
    }

    QList<ShopHolder> holders() const override { return listHolders(hold_->folder(), hold_->userFd); }

    void publish() override { hold_->publish(); }

    QString moved(const QString& location) const override {
        if (hold_->lockFd < 0) return {};
        const QString path = QDir(location).absolutePath() + QLatin1Char('/') + QString::fromLatin1(kLockFile);
        struct stat now {};
        if (::stat(native(path).constData(), &now) == 0 && now.st_dev == hold_->dev && now.st_ino == hold_->ino) return {};
        return path;
    }

private:
    void releaseExclusive() {
        if (--hold_->exclusive == 0) {
            if (hold_->lockFd >= 0) setLock(hold_->lockFd, F_RDLCK, 0, 1);
            hold_->publish();
        }
    }

    std::shared_ptr<Hold> hold_;
    ShopUseMode mode_;
};

// Opens (creating when we may) the user file and says who we are, before the shop lock
// is tried, so that whoever is refused because of us can name us.
int openUserFile(const QString& folder, const QByteArray& text) {
    const QString users = folder + QLatin1Char('/') + QString::fromLatin1(kUsersDir);
    if (!MakePrivateDir(users)) return -1;
    const QString host = QSysInfo::machineHostName().replace(QLatin1Char('/'), QLatin1Char('_'));
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString name = QStringLiteral("%1/%2-%3-%4.use")
                                 .arg(users, host)
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = ::open(native(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode(users));
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        ::fchmod(fd, PrivateFileMode(users));
        if (!setLock(fd, F_WRLCK, 0, 0) || ::write(fd, text.constData(), size_t(text.size())) != ssize_t(text.size())) {
            ::unlink(native(name).constData());
            ::close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

}  // namespace

bool IsShopUseFile(const QString& fileName) {
    return fileName == QLatin1String(kLockFile) || fileName == QLatin1String(kUsersDir) ||
           fileName.startsWith(QLatin1String(".kvshop-"));
}

std::unique_ptr<ShopUse> UseShopDirectory(const QString& dataDir, ShopUseMode mode) {
    const QString folder = QDir(dataDir).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Cannot open data directory: ") + folder);
    const QString lockPath = folder + QLatin1Char('/') + QString::fromLatin1(kLockFile);
    const short type = mode == ShopUseMode::Exclusive ? F_WRLCK : F_RDLCK;
    std::lock_guard lock(registryMutex());
    for (int attempt = 0; attempt < 10; ++attempt) {
        bool writable = true;
        int fd = ::open(native(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, PrivateFileMode(folder));
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            writable = false;
            fd = ::open(native(lockPath).constData(), O_RDONLY | O_CLOEXEC);
        }
        if (fd < 0) {
            if (writable || mode == ShopUseMode::Exclusive)
                throw EngineError::known(EngineCode::OpenFailed,
                                         QString::fromLocal8Bit(strerror(errno)) + QStringLiteral(": ") + lockPath);
            // A read-only copy without a lock file: nobody can write it, so nobody needs telling.
            auto hold = std::make_shared<Hold>();
            hold->shared = 1;
            holds().append(hold);
            return std::make_unique<DirectoryShopUse>(hold, mode);
        }
        struct stat st {};
        ::fstat(fd, &st);
        if (writable) ::fchmod(fd, PrivateFileMode(folder));
        if (auto hold = findHold(st.st_dev, st.st_ino)) {
            // This process holds the shop already: one lock serves all its uses.
            ::close(fd);
            ++hold->shared;
            auto use = std::make_unique<DirectoryShopUse>(hold, ShopUseMode::Shared);
            if (mode == ShopUseMode::Exclusive) use->makeExclusiveLocked();
            return use;
        }
        auto hold = std::make_shared<Hold>();
        hold->dev = st.st_dev;
        hold->ino = st.st_ino;
        hold->lockFd = fd;
        hold->exclusive = mode == ShopUseMode::Exclusive ? 1 : 0;
        hold->shared = 1;
        if (writable) hold->userFd = openUserFile(folder, hold->describe());
        if (!setLock(fd, type, 0, 1)) {
            QList<ShopHolder> all = listHolders(folder, hold->userFd);
            QList<ShopHolder> others;
            for (const ShopHolder& h : all)
                if (!h.self) others << h;
            if (mode == ShopUseMode::Exclusive) throw ShopBusyError(InUseText(others), others);
            throw ShopBusyError(ExclusiveHolderText(all), others);
        }
        if (mode == ShopUseMode::Exclusive) {
            // A lock file made anew after someone deleted the old one says nothing of
            // those who hold the old one: the database's own locks do.
            const QList<ShopHolder> others = otherUsers(folder, hold->userFd);
            if (!others.isEmpty()) throw ShopBusyError(InUseText(others), others);
        }
        // A restore may have put another folder in this one's place while we opened it.
        struct stat now {};
        if (::stat(native(lockPath).constData(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev)
            continue;
        holds().append(hold);
        return std::make_unique<DirectoryShopUse>(hold, mode);
    }
    throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Cannot lock: ") + lockPath);
}

}  // namespace kv
