#include "maintenance/BackupLogic.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "data/TableUtility.h"
#include "maintenance/KVBackupFile.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {

QString databaseFile() { return QString::fromUtf8(kDatabaseFile); }

// The database file and what the engine keeps beside it while it is open.
bool isDatabaseFile(const QString& name) {
    const QString db = databaseFile();
    return name == db || name == db + QStringLiteral("-wal") || name == db + QStringLiteral("-shm") ||
           name == db + QStringLiteral("-journal");
}

QString stamp(const QDateTime& now) { return now.toString(QStringLiteral("yyyy-MM-dd hh.mm")); }

QString withSlash(const QString& dir) { return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'); }

// A rename is only durable once its directory is on the disk.
void syncDirectory(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

QString BackupArchiveName(const QString& directory, const QString& storeName, const QDateTime& now) {
    return withSlash(directory) + storeName + QStringLiteral("divuzur") + stamp(now) + QStringLiteral("备份文件");
}

QString DocumentBackupName(const QString& directory, const QString& storeName, const QDateTime& now) {
    return withSlash(directory) + storeName + QStringLiteral("divuzur") + stamp(now) + QStringLiteral("电子文档备份文件");
}

QString BackupStoreName() {
    return QueryString(QString::fromUtf8(kDatabaseName),
                       QStringLiteral("SELECT COMPANY_NAME FROM  SYS_COMPANY_TABLE WHERE COMPANY_ID = 'G001'"));
}

QString BackupTarget(const QString& target, const QString& dataDir, const QString& storeName, const QDateTime& now,
                     QString* error) {
    QString dir = target;
    if (dir.isEmpty()) {
        dir = ReadSetting(QStringLiteral("DUDivuRove"));
        if (dir.isEmpty()) {
            *error = QStringLiteral("必须选择数据备份保存位置");
            return {};
        }
    }
    const QFileInfo fi(dir);
    if (!fi.isDir()) {
        if (!target.isEmpty() && fi.absoluteDir().exists()) return fi.absoluteFilePath();
        *error = QStringLiteral("指定保存数据备份文件的路径是:") + dir + QLatin1Char('\n') +
                 QStringLiteral("此路径不存在,不能保存数据备份文件");
        return {};
    }
    QString folder = fi.absoluteFilePath();
    if (QDir(folder) == QDir(dataDir)) folder = QFileInfo(QDir(dataDir).absolutePath()).absolutePath();
    return BackupArchiveName(folder, storeName, now);
}

QStringList DataDirectoryFiles(const QString& dataDir) {
    QStringList files;
    const QDir dir(dataDir);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (!isDatabaseFile(fi.fileName())) files << fi.absoluteFilePath();
    return files;
}

QString BackupShopData(Database& db, const BackupRequest& r) {
    const QString failed = QStringLiteral("数据备份失败");
    const QFileInfo archive(r.archive);
    if (!archive.absoluteDir().exists())
        return failed + QLatin1Char('\n') + QStringLiteral("指定保存数据备份文件的路径是:") + archive.absolutePath() +
               QLatin1Char('\n') + QStringLiteral("此路径不存在,不能保存数据备份文件");
    // The snapshot goes beside the archive: the place the user chose has room for it.
    QTemporaryDir work(archive.absoluteDir().filePath(QStringLiteral(".kvshop-backup-XXXXXX")));
    if (!work.isValid()) return failed + QLatin1Char('\n') + work.errorString();
    const QString snapshot = work.filePath(databaseFile());
    try {
        TUSnapshot(db, snapshot);
    } catch (const Exception& e) {
        return failed + QLatin1Char('\n') + e.message();
    }
    QList<TKVBackupFile::Source> sources{{snapshot, QFileInfo(db.filePath()).absoluteFilePath()}};
    for (const QString& f : DataDirectoryFiles(db.dataDir())) sources.append({f, {}});

    TKVBackupFile file;
    file.CompressionLevel = TKVBackupFile::clFastest;
    file.MaxSize = r.volumeSize;
    file.Threads = r.threads;
    file.OnProgress = r.progress;
    file.OnNeedDisk = r.needDisk ? r.needDisk : [](int, bool&) {};
    QString error;
    file.OnError = [&](int, const QString& text) { error = text; };
    if (!file.BackupFiles(sources, archive.absoluteFilePath())) return error.isEmpty() ? failed : failed + QLatin1Char('\n') + error;
    return {};
}

QString RestoreShopData(Database& db, const RestoreRequest& r) {
    const QString failed = QStringLiteral("备份的数据库文件恢复失败");
    const QString dataDir = QDir(r.dataDir).absolutePath();
    const QString parent = QFileInfo(dataDir).absolutePath();
    // The staging directory sits beside the data directory: the swap is then one rename.
    QDir().mkpath(parent);  // a new machine may have no data directory yet
    QTemporaryDir staging(parent + QStringLiteral("/.kvshop-restore-XXXXXX"));
    if (!staging.isValid()) return failed + QLatin1Char('\n') + staging.errorString();

    TKVBackupFile file;
    file.RestoreMode = TKVBackupFile::rmAll;
    file.OnProgress = r.progress;
    file.OnNeedDisk = r.needDisk ? r.needDisk : [](int, bool& go) { go = false; };
    QString error;
    file.OnError = [&](int, const QString& text) { error = text; };
    if (!file.Restore(r.archive, staging.path())) return failed + QLatin1Char('\n') + error;

    // The restored database must be ours, sound and complete before it may replace anything.
    const QString restoredDb = QDir(staging.path()).filePath(databaseFile());
    if (!QFileInfo(restoredDb).isFile()) return failed + QLatin1Char('\n') + QStringLiteral("备份文件中没有数据库文件");
    {
        Database check(QStringLiteral("KVRestoreCheck"));
        try {
            check.open(staging.path());
        } catch (const Exception& e) {
            return failed + QLatin1Char('\n') + QStringLiteral("备份文件中的数据库文件不能打开: ") + e.message();
        }
        const QStringList problems = TUVerifyDatabase(check);
        check.close();
        if (!problems.isEmpty())
            return failed + QLatin1Char('\n') + QStringLiteral("备份文件中的数据库文件已损坏:") + QLatin1Char('\n') +
                   problems.mid(0, 20).join(QLatin1Char('\n'));
    }

    const QString swapError = SwapDataDirectory(db, staging.path(), dataDir);
    return swapError.isEmpty() ? QString() : failed + QLatin1Char('\n') + swapError;
}

QString SwapDataDirectory(Database& db, const QString& staging, const QString& dataDirectory) {
    const QString dataDir = QDir(dataDirectory).absolutePath();
    const QString parent = QFileInfo(dataDir).absolutePath();
    // Files of the data directory that the new one lacks stay (as when writing over
    // them); the old database's journals never go next to the new file.
    for (const QString& f : DataDirectoryFiles(dataDir)) {
        const QString target = QDir(staging).filePath(QFileInfo(f).fileName());
        if (!QFileInfo::exists(target) && !QFile::copy(f, target)) return QStringLiteral("不能复制文件: ") + f;
    }
    if (QFileInfo::exists(dataDir)) QFile::setPermissions(staging, QFileInfo(dataDir).permissions());
    const bool wasOpen = db.isOpen();
    db.close();
    auto reopen = [&] {
        if (!wasOpen) return;
        try {
            db.open(dataDir);
        } catch (const Exception&) {
            // The next query reports it.
        }
    };
    const QString old = parent + QStringLiteral("/.kvshop-old-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    const bool hadData = QFileInfo::exists(dataDir);
    if (hadData && !QDir().rename(dataDir, old)) {
        reopen();
        return QStringLiteral("不能替换数据目录: ") + dataDir;
    }
    if (!QDir().rename(staging, dataDir)) {
        if (hadData) QDir().rename(old, dataDir);
        reopen();
        return QStringLiteral("不能替换数据目录: ") + dataDir;
    }
    syncDirectory(parent);
    if (hadData) QDir(old).removeRecursively();
    reopen();
    return {};
}

QStringList VerifyShopData(Database& db) { return TUVerifyDatabase(db); }

}  // namespace kv
