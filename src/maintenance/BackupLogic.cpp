#include "maintenance/BackupLogic.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/PostgresEngine.h"
#include "data/DirectorySwap.h"
#include "data/SafeFiles.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlFunctions.h"
#include "data/TableUtility.h"
#include "maintenance/KVBackupFile.h"
#include "maintenance/ShopMoveLogic.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

namespace {

// Inside the data directory or below it.
bool insideDataDir(const QString& path, const QString& dataDir) {
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString d = QDir::cleanPath(QDir(dataDir).absolutePath());
    return p == d || p.startsWith(d + QLatin1Char('/'));
}

QString dataParent(const QString& dataDir) { return QFileInfo(QDir::cleanPath(QDir(dataDir).absolutePath())).absolutePath(); }

// The archive and every volume name it could have: none of them may exist.
bool nameFree(const QString& archive) {
    if (QFileInfo::exists(archive)) return false;
    for (int k = 2; k <= 4; ++k)
        if (QFileInfo::exists(TKVBackupFile::VolumeFileName(archive, k))) return false;
    return true;
}

}  // namespace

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
        if (!target.isEmpty() && fi.absoluteDir().exists()) {
            // An archive inside the data directory would be swallowed by every later backup.
            QString archive = fi.absoluteFilePath();
            if (insideDataDir(archive, dataDir)) archive = dataParent(dataDir) + QLatin1Char('/') + fi.fileName();
            if (!nameFree(archive)) {
                *error = QStringLiteral("备份文件已经存在,不能覆盖: ") + archive;
                return {};
            }
            return archive;
        }
        *error = QStringLiteral("指定保存数据备份文件的路径是:") + dir + QLatin1Char('\n') +
                 QStringLiteral("此路径不存在,不能保存数据备份文件");
        return {};
    }
    QString folder = fi.absoluteFilePath();
    if (insideDataDir(folder, dataDir)) folder = dataParent(dataDir);
    return FreeBackupArchiveName(folder, storeName, now);
}

QString FreeBackupArchiveName(const QString& folder, const QString& storeName, const QDateTime& now) {
    const QString first = BackupArchiveName(folder, storeName, now);
    if (nameFree(first)) return first;
    const QString suffix = QStringLiteral("备份文件");
    const QString head = first.left(first.size() - suffix.size());
    for (int n = 2;; ++n) {
        const QString candidate = head + QStringLiteral("-%1").arg(n) + suffix;
        if (nameFree(candidate)) return candidate;
    }
}

QStringList ShopDataFiles(Database& db) {
    QStringList files;
    const QDir dir(db.dataDir());
    Statement st = db.prepare(QStringLiteral("SELECT DISTINCT PRINT_ID FROM SYS_PRINT_NAME_TABLE"), false);
    while (st.next()) {
        const QString id = st.value(0).toString();
        if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.'))) continue;
        const QFileInfo fi(dir.filePath(id));
        if (fi.isFile()) files << fi.absoluteFilePath();
    }
    files.sort();
    return files;
}

namespace {

// Files of the data directory that a restore carries over from the old one: neither the
// database with its journals nor the shop's lock and working files.
QStringList carriedOverFiles(const QString& dataDir) {
    QStringList files;
    for (const QFileInfo& fi : QDir(dataDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (!isDatabaseFile(fi.fileName()) && !IsShopUseFile(fi.fileName())) files << fi.absoluteFilePath();
    return files;
}

// Syncs every file of a folder, then the folder: what is renamed into place is on the disk.
bool syncFolder(const QString& folder) {
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (!SyncFile(fi.absoluteFilePath())) return false;
    return SyncDirectory(folder);
}

}  // namespace

QString BackupShopData(Database& db, const BackupRequest& r) {
    const QString failed = QStringLiteral("数据备份失败");
    const QFileInfo archive(r.archive);
    const QString folder = archive.absolutePath();
    if (!archive.absoluteDir().exists())
        return failed + QLatin1Char('\n') + QStringLiteral("指定保存数据备份文件的路径是:") + folder + QLatin1Char('\n') +
               QStringLiteral("此路径不存在,不能保存数据备份文件");
    if (!nameFree(archive.absoluteFilePath())) return failed + QLatin1Char('\n') + QStringLiteral("备份文件已经存在,不能覆盖: ") + r.archive;
    RemoveDeadStaging(folder);
    // Everything is written beside the archive (the place the user chose has room for it)
    // and only renamed into place once complete and on the disk.
    StagingDir work(folder, QStringLiteral("backup"));
    if (!work.isValid()) return failed + QLatin1Char('\n') + work.errorString();
    const QString snapshot = work.filePath(databaseFile() + QStringLiteral(".snapshot"));
    try {
        TUSnapshot(db, snapshot);
    } catch (const Exception& e) {
        return failed + QLatin1Char('\n') + e.message();
    }
    // A damaged database makes a damaged archive: refused before it could replace good ones.
    if (const QStringList problems = TUVerifyFile(snapshot); !problems.isEmpty())
        return failed + QLatin1Char('\n') + QStringLiteral("数据库文件已损坏,请先修复数据库:") + QLatin1Char('\n') +
               problems.mid(0, 5).join(QLatin1Char('\n'));
    // The stored name of the database stays what a file shop has always written.
    const QString storedDb = db.sqlite() ? QFileInfo(db.filePath()).absoluteFilePath() : databaseFile();
    QList<TKVBackupFile::Source> sources{{snapshot, storedDb}};
    if (db.sqlite()) {
        for (const QString& f : ShopDataFiles(db)) sources.append({f, {}});
    } else {
        // A server keeps the template bodies in a table: they travel as files, as from a file shop.
        for (const auto& [id, body] : ReadTemplateBodies(db)) {
            if (!WriteFileAtomically(work.filePath(id), body)) return failed + QLatin1Char('\n') + QStringLiteral("不能写入文件: ") + id;
            sources.append({work.filePath(id), id});
        }
    }

    const QString staged = work.filePath(archive.fileName());
    TKVBackupFile file;
    file.CompressionLevel = TKVBackupFile::clFastest;
    file.MaxSize = r.volumeSize;
    file.Threads = r.threads;
    file.OnProgress = r.progress;
    file.OnNeedDisk = r.needDisk ? r.needDisk : [](int, bool&) {};
    QString error;
    file.OnError = [&](int, const QString& text) { error = text; };
    if (!file.BackupFiles(sources, staged))
        return error.isEmpty() ? failed : failed + QLatin1Char('\n') + error.replace(work.path(), folder);
    QFile::remove(snapshot);
    QStringList volumes;
    for (int k = 2; QFileInfo::exists(TKVBackupFile::VolumeFileName(staged, k)); ++k)
        volumes << TKVBackupFile::VolumeFileName(staged, k);
    for (const QString& f : QStringList{staged} + volumes) MakePrivateFile(f);
    if (!syncFolder(work.path())) return failed + QLatin1Char('\n') + QStringLiteral("不能写备份的文件: ") + r.archive;
    FaultPoint("backup-archive-written");
    // The volumes first, the first volume last: an archive under its name is complete.
    QStringList placed;
    for (const QString& f : volumes + QStringList{staged}) {
        const QString to = folder + QLatin1Char('/') + QFileInfo(f).fileName();
        if (!MoveNoReplace(f, to)) {
            for (const QString& p : placed) QFile::remove(p);
            return failed + QLatin1Char('\n') + QStringLiteral("备份文件已经存在,不能覆盖: ") + to;
        }
        placed << to;
    }
    SyncDirectory(folder);
    return {};
}

namespace {

// A restore onto a server: the archive is read and checked in a working folder of this
// machine, then its rows replace the server's in one transaction, with nobody else in
// the shop.
QString restoreIntoServer(Database& db, const RestoreRequest& r) {
    const QString failed = QStringLiteral("备份的数据库文件恢复失败");
    const QString archiveName = QStringLiteral("备份文件: ") + r.archive;
    Database server(QStringLiteral("KVRestoreTarget"));
    Database& target = db.isOpen() ? db : server;
    std::unique_ptr<ShopUse> exclusive;
    try {
        if (db.isOpen()) {
            db.shopUse()->makeExclusive();
        } else {
            exclusive = UseShopServer(r.dataDir, ShopUseMode::Exclusive);
            server.adoptUse(std::move(exclusive));
            server.open(r.dataDir);
        }
    } catch (const Exception& e) {
        return failed + QLatin1Char('\n') + e.message();
    }
    struct SharedAgain {
        Database& db;
        ~SharedAgain() {
            if (db.isOpen() && db.shopUse()) db.shopUse()->makeShared();
        }
    } sharedAgain{db};
    RemoveDeadStaging(QDir::tempPath());
    StagingDir staging(QDir::tempPath(), QStringLiteral("restore"));
    if (!staging.isValid()) return failed + QLatin1Char('\n') + staging.errorString();
    TKVBackupFile file;
    file.RestoreMode = TKVBackupFile::rmAll;
    file.OnProgress = r.progress;
    file.OnNeedDisk = r.needDisk ? r.needDisk : [](int, bool& go) { go = false; };
    QString error;
    file.OnError = [&](int, const QString& text) { error = text; };
    auto inWords = [&](QString text) { return text.replace(staging.path(), QFileInfo(r.archive).absolutePath()); };
    if (!file.Restore(r.archive, staging.path())) return failed + QLatin1Char('\n') + inWords(error) + QLatin1Char('\n') + archiveName;
    if (!QFileInfo(staging.filePath(databaseFile())).isFile())
        return failed + QLatin1Char('\n') + QStringLiteral("备份文件中没有数据库文件") + QLatin1Char('\n') + archiveName;
    Database restored(QStringLiteral("KVRestoreCheck"));
    try {
        restored.open(staging.path(), Database::OpenMode::ReadOnly);
    } catch (const Exception& e) {
        return failed + QLatin1Char('\n') + QStringLiteral("备份文件中的数据库文件不能打开: ") + inWords(e.message()) +
               QLatin1Char('\n') + archiveName;
    }
    QStringList problems = TUVerifyTable(restored);
    if (!restored.upgradeDueFrom()) problems += TUVerifySchema(restored);
    if (!problems.isEmpty())
        return failed + QLatin1Char('\n') + QStringLiteral("备份文件中的数据库文件已损坏:") + QLatin1Char('\n') +
               problems.mid(0, 20).join(QLatin1Char('\n')) + QLatin1Char('\n') + archiveName;
    try {
        CopyShopRows(restored, target);
    } catch (const Exception& e) {
        return failed + QLatin1Char('\n') + e.message();
    }
    return {};
}

}  // namespace

QString RestoreShopData(Database& db, const RestoreRequest& r) {
    if (IsServerLocation(r.dataDir)) return restoreIntoServer(db, r);
    const QString failed = QStringLiteral("备份的数据库文件恢复失败");
    const QString dataDir = QDir::cleanPath(QDir(r.dataDir).absolutePath());
    const QString parent = dataParent(dataDir);
    const QString archiveName = QStringLiteral("备份文件: ") + r.archive;
    // The staging folder sits beside the data directory: the swap is then one rename.
    if (!MakePrivateDir(parent)) return failed + QLatin1Char('\n') + QStringLiteral("不能建立文件夹: ") + parent;
    std::unique_ptr<ShopUse> exclusive;
    try {
        RecoverDirectorySwap(dataDir);
        // Nobody else may have the shop open while it is replaced.
        if (db.isOpen()) db.shopUse()->makeExclusive();
        else if (QFileInfo(dataDir).isDir()) exclusive = UseShopDirectory(dataDir, ShopUseMode::Exclusive);
    } catch (const ShopBusyError& e) {
        return failed + QLatin1Char('\n') + e.message();
    } catch (const Exception& e) {
        return failed + QLatin1Char('\n') + e.message();
    }
    // Back to shared use on the way out whatever happened (unless the swap handed it on).
    struct SharedAgain {
        Database& db;
        ~SharedAgain() {
            if (db.isOpen() && db.shopUse()) db.shopUse()->makeShared();
        }
    } sharedAgain{db};
    RemoveDeadStaging(parent);
    StagingDir staging(parent, QStringLiteral("restore"));
    if (!staging.isValid()) return failed + QLatin1Char('\n') + staging.errorString();

    TKVBackupFile file;
    file.RestoreMode = TKVBackupFile::rmAll;
    file.OnProgress = r.progress;
    file.OnNeedDisk = r.needDisk ? r.needDisk : [](int, bool& go) { go = false; };
    QString error;
    file.OnError = [&](int, const QString& text) { error = text; };
    // The user knows the archive, never our working folder.
    auto inWords = [&](QString text) { return text.replace(staging.path(), QFileInfo(r.archive).absolutePath()); };
    if (!file.Restore(r.archive, staging.path())) return failed + QLatin1Char('\n') + inWords(error) + QLatin1Char('\n') + archiveName;
    FaultPoint("restore-archive-read");
    // Working files of a dead process that was archived long ago are not the shop's.
    for (const QFileInfo& fi : QDir(staging.path()).entryInfoList(QDir::Files | QDir::Hidden))
        if (IsShopUseFile(fi.fileName()) && fi.fileName() != QLatin1String(kStagingOwnerFile)) QFile::remove(fi.absoluteFilePath());

    // The restored database must be ours, sound and complete before it may replace anything.
    const QString restoredDb = staging.filePath(databaseFile());
    if (!QFileInfo(restoredDb).isFile())
        return failed + QLatin1Char('\n') + QStringLiteral("备份文件中没有数据库文件") + QLatin1Char('\n') + archiveName;
    {
        Database check(QStringLiteral("KVRestoreCheck"));
        try {
            check.open(staging.path(), Database::OpenMode::ReadOnly);
        } catch (const Exception& e) {
            return failed + QLatin1Char('\n') + QStringLiteral("备份文件中的数据库文件不能打开: ") + inWords(e.message()) +
                   QLatin1Char('\n') + archiveName;
        }
        QStringList problems = TUVerifyTable(check);
        if (!check.upgradeDueFrom()) problems += TUVerifySchema(check);
        check.close();
        if (!problems.isEmpty())
            return failed + QLatin1Char('\n') + QStringLiteral("备份文件中的数据库文件已损坏:") + QLatin1Char('\n') +
                   problems.mid(0, 20).join(QLatin1Char('\n')) + QLatin1Char('\n') + archiveName;
    }
    // The check's lock files stay out of the new data directory's contents.
    for (const QString& name : {QStringLiteral("kvshop.lock")}) QFile::remove(staging.filePath(name));
    QDir(staging.filePath(QStringLiteral("kvshop.users"))).removeRecursively();
    if (!syncFolder(staging.path())) return failed + QLatin1Char('\n') + QStringLiteral("不能写入文件") + QLatin1Char('\n') + archiveName;
    const QString swapError = SwapDataDirectory(db, staging.path(), dataDir);
    if (!swapError.isEmpty()) return failed + QLatin1Char('\n') + swapError;
    staging.keep();
    return {};
}

QString SwapDataDirectory(Database& db, const QString& staging, const QString& dataDirectory) {
    const QString dataDir = QDir::cleanPath(QDir(dataDirectory).absolutePath());
    // Files of the data directory that the new one lacks stay (as when writing over
    // them); the old database's journals never go next to the new file.
    for (const QString& f : carriedOverFiles(dataDir)) {
        const QString target = QDir(staging).filePath(QFileInfo(f).fileName());
        if (!QFileInfo::exists(target) && !QFile::copy(f, target)) return QStringLiteral("不能复制文件: ") + f;
    }
    if (QFileInfo::exists(dataDir)) QFile::setPermissions(staging, QFileInfo(dataDir).permissions());
    syncFolder(staging);
    // Whoever opens the shop during the swap finds the new folder locked as well.
    std::unique_ptr<ShopUse> newUse;
    try {
        newUse = UseShopDirectory(staging, ShopUseMode::Exclusive);
    } catch (const Exception& e) {
        return e.message();
    }
    const bool wasOpen = db.isOpen();
    std::unique_ptr<ShopUse> oldUse = db.closeKeepingUse();
    QFile::remove(dataDir + QLatin1Char('/') + QString::fromLatin1(kStagingOwnerFile));
    const QString error = SwapDataDirectories(staging, dataDir);
    if (!error.isEmpty()) {
        newUse.reset();
        if (wasOpen) {
            db.adoptUse(std::move(oldUse));
            try {
                db.open(dataDir);
            } catch (const Exception&) {
                // The next query reports it.
            }
        }
        return error;
    }
    oldUse.reset();
    if (wasOpen) {
        newUse->makeShared();
        db.adoptUse(std::move(newUse));
        try {
            db.open(dataDir);
        } catch (const Exception&) {
            // The next query reports it.
        }
    }
    return {};
}

QStringList VerifyShopData(Database& db) {
    QStringList problems = TUVerifyTable(db);
    if (!db.upgradeDueFrom()) problems += TUVerifySchema(db);
    if (!problems.isEmpty()) return problems;
    // Lines whose document is gone: what a settlement under an open till used to leave.
    struct Orphans {
        const char* lines;
        const char* documents;
        const char* key;
        const char* what;
    };
    static const Orphans kOrphans[] = {
        {"KV_POS_SELL_DETAIL_TABLE", "KV_POS_SELL_MASTER_TABLE", "SELL_RECORD_ID", "未日结的销售单据商品"},
        {"KV_POS_DETAIL_TABLE", "KV_POS_MASTER_TABLE", "SELL_RECORD_ID", "已日结的销售单据商品"},
        {"KV_STOCK_DETAIL_TABLE", "KV_STOCK_MASTER_TABLE", "BILL_RECORD_ID", "进货或退货单据商品"},
    };
    for (const Orphans& o : kOrphans) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOT (%3 IN (SELECT %3 FROM %2))")
                                .arg(QString::fromLatin1(o.lines), QString::fromLatin1(o.documents), QString::fromLatin1(o.key));
        Statement st = db.prepare(sql, false);
        if (st.next() && st.value(0).toInt() > 0)
            problems << QStringLiteral("%1: %2 行没有对应的单据 (%3)")
                            .arg(QString::fromUtf8(o.what))
                            .arg(st.value(0).toInt())
                            .arg(QString::fromLatin1(o.lines));
    }
    return problems;
}

}  // namespace kv
