#include "maintenance/BackupLogic.h"

#include "data/Database.h"
#include "data/DirectorySwap.h"
#include "data/EngineLocation.h"
#include "data/Errors.h"
#include "data/GbkText.h"
#include "data/SafeFiles.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlFunctions.h"
#include "data/TableUtility.h"
#include "data/TillAudit.h"
#include "maintenance/BackupRetention.h"
#include "maintenance/KVBackupFile.h"
#include "maintenance/ShopMoveLogic.h"
#include "platform/Home.h"
#include "platform/Settings.h"

#include <QCryptographicHash>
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
    return withSlash(directory) + ArchiveStoreName(storeName) + QStringLiteral("divuzur") + stamp(now) + QStringLiteral("备份文件");
}

QString DocumentBackupName(const QString& directory, const QString& storeName, const QDateTime& now) {
    return withSlash(directory) + ArchiveStoreName(storeName) + QStringLiteral("divuzur") + stamp(now) +
           QStringLiteral("电子文档备份文件");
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

// The archive, its encrypted form and every volume name it could have: none may exist.
bool nameFree(const QString& archive) {
    if (QFileInfo::exists(archive) || QFileInfo::exists(EncryptedArchiveName(archive))) return false;
    for (int k = 2; k <= 4; ++k)
        if (QFileInfo::exists(TKVBackupFile::VolumeFileName(archive, k))) return false;
    return true;
}

// store + "divuzur" + time + suffix in folder, with "-2", "-3" ... before the suffix
// when that name (or a form of it) is taken.
QString freeArchiveName(const QString& folder, const QString& storeName, const QDateTime& now, const QString& suffix) {
    const QString head = withSlash(folder) + ArchiveStoreName(storeName) + QStringLiteral("divuzur") + stamp(now);
    // A backup by hand and one of the nightly job share the numbers of their minute.
    const QStringList backupKinds{QStringLiteral("备份文件"), QString::fromUtf8(kNightlySuffix)};
    const QStringList suffixes = backupKinds.contains(suffix) ? backupKinds : QStringList{suffix};
    const auto free = [&](const QString& sequence) {
        for (const QString& s : suffixes)
            if (!nameFree(head + sequence + s)) return false;
        return true;
    };
    if (free({})) return head + suffix;
    for (int n = 2;; ++n)
        if (free(QStringLiteral("-%1").arg(n))) return head + QStringLiteral("-%1").arg(n) + suffix;
}

}  // namespace

bool LooksLikeArchiveName(const QString& path) {
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".enc"))) name.chop(4);
    if (name.endsWith(QStringLiteral("备份文件"))) return true;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || name.size() - dot - 1 > 4) return false;
    for (qsizetype i = dot + 1; i < name.size(); ++i)
        if (name[i].unicode() > 127 || !name[i].isLetterOrNumber()) return false;
    return dot + 1 < name.size();
}

QString EncryptedArchiveName(const QString& plainName) { return plainName + QStringLiteral(".enc"); }

QString BackupTarget(const QString& target, const QString& dataDir, const QString& storeName, const QDateTime& now,
                     QString* error, const QString& suffix) {
    QString dir = target;
    if (dir.isEmpty()) {
        dir = ReadSetting(QStringLiteral("DUDivuRove"));
        if (dir.isEmpty()) {
            *error = QStringLiteral("必须选择数据备份保存位置");
            return {};
        }
    }
    const QFileInfo fi(dir);
    const QString notThere = QStringLiteral("指定保存数据备份文件的路径是:") + dir + QLatin1Char('\n') +
                             QStringLiteral("此路径不存在,不能保存数据备份文件");
    if (!fi.isDir()) {
        if (target.isEmpty() || !fi.absoluteDir().exists()) {
            *error = notThere;
            return {};
        }
        if (fi.exists() || LooksLikeArchiveName(target)) {
            // An archive inside the data directory would be swallowed by every later backup.
            QString archive = fi.absoluteFilePath();
            if (insideDataDir(archive, dataDir)) archive = dataParent(dataDir) + QLatin1Char('/') + fi.fileName();
            if (!nameFree(archive)) {
                *error = QStringLiteral("备份文件已经存在,不能覆盖: ") + archive;
                return {};
            }
            return archive;
        }
        // A new folder, as "mkdir" would make it: one level, private.
        if (insideDataDir(fi.absoluteFilePath(), dataDir) || !MakePrivateDir(fi.absoluteFilePath())) {
            *error = notThere;
            return {};
        }
    }
    QString folder = QFileInfo(dir).absoluteFilePath();
    if (insideDataDir(folder, dataDir)) folder = dataParent(dataDir);
    return FreeBackupArchiveName(folder, storeName, now, suffix);
}

QString FreeBackupArchiveName(const QString& folder, const QString& storeName, const QDateTime& now, const QString& suffix) {
    return freeArchiveName(folder, storeName, now, suffix);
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

namespace {

// Where the plain form of an encrypted archive is made: beside the data on their own
// disk (a server shop: this machine's settings folder), or the temporary folder when
// that cannot be written.
std::unique_ptr<StagingDir> localStaging(Database& db, const QString& kind) {
    QStringList places{db.sqlite() ? dataParent(db.dataDir()) : KvshopHome(), QDir::tempPath()};
    for (const QString& parent : places) {
        if (!QFileInfo(parent).isDir() || !QFileInfo(parent).isWritable()) continue;
        RemoveDeadStaging(parent);
        auto staging = std::make_unique<StagingDir>(parent, kind);
        if (staging->isValid()) return staging;
    }
    return nullptr;
}

QStringList volumesBeside(const QString& archive) {
    QStringList volumes;
    for (int k = 2; QFileInfo::exists(TKVBackupFile::VolumeFileName(archive, k)); ++k)
        volumes << TKVBackupFile::VolumeFileName(archive, k);
    return volumes;
}

// The volumes first, the first volume last: an archive under its name is complete.
QString placeFiles(const QStringList& files, const QString& folder, const QString& archive) {
    QStringList placed;
    for (const QString& f : files) {
        const QString to = folder + QLatin1Char('/') + QFileInfo(f).fileName();
        if (!MoveNoReplace(f, to)) {
            for (const QString& p : placed) QFile::remove(p);
            return QStringLiteral("备份文件已经存在,不能覆盖: ") + (to == archive ? archive : to);
        }
        placed << to;
    }
    SyncDirectory(folder);
    return {};
}

// Reads a copy (decrypting it with key when set) and compares it with the plain
// archive's hash: what is on the destination is what was checked.
QString compareCopy(const QString& copy, const ArchiveKey& key, const QString& plainSha256) {
    QFile in(copy);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("不能读备份的文件: ") + copy;
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (key.isSet()) {
        ArchiveDecryptor d;
        QString error;
        if (d.begin(in, key, &error) != ArchiveDecryptor::Outcome::Ok) return error;
        for (bool end = false; !end;) {
            QByteArray plain;
            if (d.read(plain, end, &error) != ArchiveDecryptor::Outcome::Ok) return error;
            h.addData(plain);
        }
    } else if (!h.addData(&in)) {
        return QStringLiteral("不能读备份的文件: ") + copy;
    }
    if (QString::fromLatin1(h.result().toHex()) != plainSha256)
        return QStringLiteral("复制后的备份文件与原来的不一致: ") + copy;
    return {};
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
    if (r.key.isSet() && r.volumeSize > 0) return failed + QLatin1Char('\n') + QStringLiteral("加密的备份文件不能分卷");
    RemoveDeadStaging(folder);
    // Everything is written beside the archive (the place the user chose has room for it)
    // and only renamed into place once complete, checked and on the disk.
    StagingDir work(folder, QStringLiteral("backup"));
    if (!work.isValid()) return failed + QLatin1Char('\n') + work.errorString();
    // Except the plain form of an encrypted archive: that stays beside the data.
    std::unique_ptr<StagingDir> local;
    if (r.key.isSet()) {
        local = localStaging(db, QStringLiteral("backup"));
        if (!local) return failed + QLatin1Char('\n') + QStringLiteral("不能建立临时文件夹");
    }
    const StagingDir& plainWork = local ? *local : work;
    const QString snapshotDir = plainWork.filePath(QStringLiteral("snapshot"));
    const QString snapshot = snapshotDir + QLatin1Char('/') + databaseFile();
    QList<TKVBackupFile::Source> sources;
    QList<std::pair<QString, QString>> others;  // path, stored name
    try {
        if (!MakePrivateDir(snapshotDir)) return failed + QLatin1Char('\n') + QStringLiteral("不能建立文件夹: ") + folder;
        // A damaged database makes a damaged archive: refused before it could replace good
        // ones. A file cut short copies as a sound one with pages of zeros: its own header tells.
        QStringList problems = TUVerifyFileShape(db);
        TUSnapshot(db, snapshot);
        if (problems.isEmpty()) problems = TUVerifyFile(snapshot);
        if (!problems.isEmpty())
            return failed + QLatin1Char('\n') + QStringLiteral("数据库文件已损坏,请先修复数据库:") + QLatin1Char('\n') +
                   problems.mid(0, 5).join(QLatin1Char('\n'));
        if (db.sqlite()) {
            for (const QString& f : ShopDataFiles(db)) others.append({f, QFileInfo(f).fileName()});
        } else {
            // A server keeps the template bodies in a table: they travel as files, as from a file shop.
            for (const auto& [id, body] : ReadTemplateBodies(db)) {
                if (!WriteFileAtomically(plainWork.filePath(id), body))
                    return failed + QLatin1Char('\n') + QStringLiteral("不能写入文件: ") + id;
                others.append({plainWork.filePath(id), id});
            }
        }
        const ArchiveManifest manifest = DescribeSnapshot(snapshotDir, others, db);
        if (!WriteFileAtomically(plainWork.filePath(QString::fromLatin1(kManifestName)), manifest.toJson()))
            return failed + QLatin1Char('\n') + QStringLiteral("不能写入文件: ") + QString::fromLatin1(kManifestName);
    } catch (const Exception& e) {
        return failed + QLatin1Char('\n') + e.message();
    }
    // The manifest first; the stored name of the database stays what a file shop has always written.
    sources.append({plainWork.filePath(QString::fromLatin1(kManifestName)), QString::fromLatin1(kManifestName)});
    sources.append({snapshot, db.sqlite() ? QFileInfo(db.filePath()).absoluteFilePath() : databaseFile()});
    for (const auto& [path, name] : others) sources.append({path, db.sqlite() ? QString() : name});

    const QString plain = plainWork.filePath(archive.fileName());
    TKVBackupFile file;
    file.CompressionLevel = TKVBackupFile::clFastest;
    file.MaxSize = r.volumeSize;
    file.Threads = r.threads;
    file.OnProgress = r.progress;
    file.OnNeedDisk = r.needDisk ? r.needDisk : [](int, bool&) {};
    QString error;
    file.OnError = [&](int, const QString& text) { error = text; };
    if (!file.BackupFiles(sources, plain))
        return error.isEmpty() ? failed : failed + QLatin1Char('\n') + error.replace(plainWork.path(), folder);
    QDir(snapshotDir).removeRecursively();
    if (r.verify) {
        // The snapshot passed the integrity check above: the same bytes read back need not again.
        const UnpackedArchive check =
            UnpackArchive(plain, {}, plainWork.filePath(QStringLiteral("check")), plainWork.path(), UnpackCheck::Files);
        QDir(plainWork.filePath(QStringLiteral("check"))).removeRecursively();
        if (!check.error.isEmpty())
            return failed + QLatin1Char('\n') + QStringLiteral("备份文件检查没有通过:") + QLatin1Char('\n') + check.error;
    }
    QStringList staged{plain};
    if (r.key.isSet()) {
        const QString encrypted = work.filePath(archive.fileName());
        error = EncryptArchiveFile(plain, encrypted, r.key);
        if (error.isEmpty() && r.verify) error = compareCopy(encrypted, r.key, FileSha256(plain));
        QFile::remove(plain);
        if (!error.isEmpty()) return failed + QLatin1Char('\n') + error.replace(work.path(), folder);
        staged = {encrypted};
    } else {
        staged = volumesBeside(plain) + staged;
    }
    for (const QString& f : staged) MakePrivateFile(f);
    if (!syncFolder(work.path())) return failed + QLatin1Char('\n') + QStringLiteral("不能写备份的文件: ") + r.archive;
    FaultPoint("backup-archive-written");
    error = placeFiles(staged, folder, archive.absoluteFilePath());
    return error.isEmpty() ? QString() : failed + QLatin1Char('\n') + error;
}

QString CopyArchive(const QString& source, const ArchiveKey& sourceKey, const QString& target, const ArchiveKey& targetKey) {
    const QFileInfo to(target);
    const QString folder = to.absolutePath();
    if (!to.absoluteDir().exists()) return QStringLiteral("路径不存在: ") + folder;
    if (!nameFree(to.absoluteFilePath())) return QStringLiteral("备份文件已经存在,不能覆盖: ") + target;
    const QStringList volumes = volumesBeside(source);
    const bool encryptedSource = IsEncryptedArchive(source);
    if (!volumes.isEmpty() && targetKey.isSet()) return QStringLiteral("分卷的备份文件不能加密复制: ") + source;
    RemoveDeadStaging(folder);
    StagingDir work(folder, QStringLiteral("backup"));
    if (!work.isValid()) return work.errorString();
    const QString staged = work.filePath(to.fileName());
    QFile in(source);
    QFile out(staged);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("不能读备份的文件: ") + source;
    if (!out.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return QStringLiteral("不能写备份的文件: ") + target;
    QCryptographicHash plainHash(QCryptographicHash::Sha256);
    ArchiveDecryptor decrypt;
    ArchiveEncryptor encrypt;
    QString error;
    const QString writeFailed = QStringLiteral("不能写备份的文件: ") + target;
    if (encryptedSource && decrypt.begin(in, sourceKey, &error) != ArchiveDecryptor::Outcome::Ok) return error;
    if (targetKey.isSet() && !encrypt.begin(out, targetKey, encryptedSource ? decrypt.plainSize() : in.size(), &error))
        return error + QStringLiteral(": ") + target;
    for (bool end = false; !end;) {
        QByteArray piece;
        if (encryptedSource) {
            if (decrypt.read(piece, end, &error) != ArchiveDecryptor::Outcome::Ok) return error + QStringLiteral(": ") + source;
        } else {
            piece = in.read(1 << 16);
            if (in.error() != QFileDevice::NoError) return QStringLiteral("不能读备份的文件: ") + source;
            end = in.atEnd();
        }
        plainHash.addData(piece);
        if (targetKey.isSet() ? !encrypt.write(piece, &error) : out.write(piece) != piece.size()) return writeFailed;
    }
    if (targetKey.isSet() && !encrypt.finish(&error)) return writeFailed;
    if (!out.flush()) return writeFailed;
    out.close();
    if (const QString differs = compareCopy(staged, targetKey, QString::fromLatin1(plainHash.result().toHex())); !differs.isEmpty())
        return QString(differs).replace(work.path(), folder);
    QStringList files;
    for (const QString& v : volumes) {
        const QString copy = work.filePath(TKVBackupFile::VolumeFileName(to.fileName(), volumes.indexOf(v) + 2));
        if (!QFile::copy(v, copy) || FileSha256(copy) != FileSha256(v)) return QStringLiteral("不能复制文件: ") + v;
        files << copy;
    }
    files << staged;
    for (const QString& f : files) MakePrivateFile(f);
    if (!syncFolder(work.path())) return writeFailed;
    return placeFiles(files, folder, to.absoluteFilePath());
}

UnpackedArchive UnpackArchive(const QString& archive, const QList<ArchiveKey>& keys, const QString& dir, const QString& workParent,
                              UnpackCheck check, const std::function<void(const QString&, int, bool&)>& progress,
                              const std::function<void(int, bool&)>& needDisk) {
    UnpackedArchive u;
    if (!QFileInfo(archive).isFile()) {
        u.error = TKVBackupFile::ErrorText(TKVBackupFile::erReadArchive) + QLatin1Char('\n') + archive;
        return u;
    }
    QString plain = archive;
    u.keyKind = EncryptedArchiveKind(archive);
    u.encrypted = u.keyKind != ArchiveKey::Kind::None;
    std::unique_ptr<StagingDir> decrypted;
    if (u.encrypted) {
        // Decrypted whole, and every chunk authenticated, before a byte of it is read as an archive.
        RemoveDeadStaging(workParent);
        decrypted = std::make_unique<StagingDir>(workParent, QStringLiteral("decrypt"));
        if (!decrypted->isValid()) {
            u.error = decrypted->errorString();
            return u;
        }
        plain = decrypted->filePath(QStringLiteral("archive"));
        u.wrongKey = true;
        u.error = QStringLiteral("这个备份文件是加密的,需要它的") + KeyKindText(u.keyKind);
        for (const ArchiveKey& key : keys) {
            if (key.kind != u.keyKind) continue;
            bool wrong = false;
            u.error = DecryptArchiveFile(archive, plain, key, &wrong);
            u.wrongKey = wrong;
            if (!wrong) break;
        }
        if (!u.error.isEmpty()) return u;
    }
    if (!MakePrivateDir(dir)) {
        u.error = QStringLiteral("不能建立文件夹: ") + dir;
        return u;
    }
    TKVBackupFile file;
    file.RestoreMode = TKVBackupFile::rmAll;
    file.OnProgress = progress;
    file.OnNeedDisk = needDisk ? needDisk : [](int, bool& go) { go = false; };
    QString error;
    file.OnError = [&](int, const QString& text) { error = text; };
    // A volume is looked for beside the archive the user named, not beside its decrypted form.
    if (!file.Restore(plain, dir)) {
        u.error = error.replace(dir, QFileInfo(archive).absolutePath());
        if (decrypted) u.error.replace(decrypted->path(), QFileInfo(archive).absolutePath());
        return u;
    }
    decrypted.reset();
    const QString manifestFile = QDir(dir).filePath(QString::fromLatin1(kManifestName));
    if (QFileInfo(manifestFile).isFile()) {
        QFile f(manifestFile);
        if (f.open(QIODevice::ReadOnly)) u.manifest = ArchiveManifest::fromJson(f.readAll());
        f.close();
        QFile::remove(manifestFile);
        if (!u.manifest) {
            u.error = QStringLiteral("备份文件的清单已损坏");
            return u;
        }
    }
    // Working files of a dead process that was archived long ago are not the shop's.
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
        if (IsShopUseFile(fi.fileName()) && fi.fileName() != QLatin1String(kStagingOwnerFile)) QFile::remove(fi.absoluteFilePath());
    QStringList problems = CheckUnpackedShop(dir, u.manifest, check);
    if (!problems.isEmpty()) u.error = problems.join(QLatin1Char('\n')).replace(dir, QFileInfo(archive).absolutePath());
    return u;
}

UnpackedArchive VerifyArchive(const QString& archive, const QList<ArchiveKey>& keys) {
    RemoveDeadStaging(QDir::tempPath());
    StagingDir work(QDir::tempPath(), QStringLiteral("verify"));
    if (!work.isValid()) {
        UnpackedArchive u;
        u.error = work.errorString();
        return u;
    }
    return UnpackArchive(archive, keys, work.filePath(QStringLiteral("shop")), work.path(), UnpackCheck::Schema);
}

QString UndoFolder(const QString& dataDir) {
    if (IsServerLocation(dataDir)) return KvshopHome() + QStringLiteral("/before-restore");
    return dataParent(QDir::cleanPath(QDir(dataDir).absolutePath())) + QStringLiteral("/before-restore");
}

namespace {

const QString kUndoSuffix = QStringLiteral("恢复前备份文件");

// Newest first, by the time in their names; of any store (a restore may change the
// store's name, and the folder holds nothing else).
QList<StoredArchive> undoArchives(const QString& dataDir) { return ArchivesOfAnyStore(UndoFolder(dataDir), kUndoSuffix); }

// The data a restore is about to replace, kept in an archive of their own. A database
// that cannot be read as a shop is kept file by file, as it is. Empty, or the reason.
QString keepUndoArchive(Database& current, const QString& dataDir, QString* made) {
    const QString folder = UndoFolder(dataDir);
    if (!MakePrivateDir(folder)) return QStringLiteral("不能建立文件夹: ") + folder;
    QString store;
    try {
        Statement st = current.prepare(QStringLiteral("SELECT COMPANY_NAME FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = 'G001'"), false);
        if (st.next()) store = st.value(0).toString();
    } catch (const Exception&) {
    }
    const QString name = freeArchiveName(folder, store, QDateTime::currentDateTime(), kUndoSuffix);
    QString error = current.isOpen() ? BackupShopData(current, {name}) : QStringLiteral("数据库没有打开");
    if (!error.isEmpty() && !IsServerLocation(dataDir)) {
        // As it is: the database with its journal and the other files.
        QList<TKVBackupFile::Source> files;
        for (const QFileInfo& fi : QDir(dataDir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            if (!IsShopUseFile(fi.fileName())) files.append({fi.absoluteFilePath(), {}});
        StagingDir work(folder, QStringLiteral("backup"));
        TKVBackupFile file;
        file.OnError = [](int, const QString&) {};
        const QString staged = work.filePath(QFileInfo(name).fileName());
        if (work.isValid() && file.BackupFiles(files, staged) && MakePrivateFile(staged) && SyncFile(staged) &&
            placeFiles({staged}, folder, name).isEmpty())
            error.clear();
    }
    if (!error.isEmpty()) return error;
    *made = name;
    const QList<StoredArchive> kept = undoArchives(dataDir);
    for (qsizetype i = kKeptUndoArchives; i < kept.size(); ++i) QFile::remove(kept[i].file);
    return {};
}

// The end of a file name within a column's width: the end holds its time.
QString tailFitting(const QString& name, int bytes) {
    QString s = name;
    while (GbkLength(s) > bytes) s.remove(0, 1);
    return s;
}

// The audit trail of the restored shop says what replaced it, from where and by whom.
void recordRestore(Database& db, const RestoreRequest& r, const QString& undo) {
    TillAuditRow row;
    row.kind = QString::fromUtf8(kAuditRestore);
    row.userId = r.userId;
    row.userName = r.userName.isEmpty() ? LoginName() : r.userName;
    row.oldValue = tailFitting(QFileInfo(undo).fileName(), 40);
    row.newValue = tailFitting(QFileInfo(r.archive).fileName(), 40);
    WriteTillAudit(db, row);
}

void noteFailure(const RestoreRequest& r, const QString& text) {
    if (r.note) *r.note = text;
}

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
    const UnpackedArchive u =
        UnpackArchive(r.archive, r.keys, staging.filePath(QStringLiteral("shop")), staging.path(), UnpackCheck::Schema, r.progress,
                      r.needDisk);
    if (!u.error.isEmpty()) return failed + QLatin1Char('\n') + u.error + QLatin1Char('\n') + archiveName;
    Database restored(QStringLiteral("KVRestoreCheck"));
    QString undo;
    try {
        restored.open(staging.filePath(QStringLiteral("shop")), Database::OpenMode::ReadOnly);
        if (r.keepUndo) {
            const QString kept = keepUndoArchive(target, r.dataDir, &undo);
            if (!kept.isEmpty())
                return failed + QLatin1Char('\n') + QStringLiteral("恢复前的数据不能保存,没有恢复:") + QLatin1Char('\n') + kept;
        }
        CopyShopRows(restored, target);
    } catch (const Exception& e) {
        return failed + QLatin1Char('\n') + e.message();
    }
    if (r.undoArchive) *r.undoArchive = undo;
    try {
        recordRestore(target, r, undo);
    } catch (const Exception& e) {
        noteFailure(r, QStringLiteral("操作记录没有写入: ") + e.message());
    }
    return {};
}

}  // namespace

QString NewestUndoArchive(const QString& dataDir) {
    const QList<StoredArchive> list = undoArchives(dataDir);
    return list.isEmpty() ? QString() : QFileInfo(list.first().file).absoluteFilePath();
}

QString RestoreShopData(Database& db, const RestoreRequest& r) {
    if (IsServerLocation(r.dataDir)) return restoreIntoServer(db, r);
    const QString failed = QStringLiteral("备份的数据库文件恢复失败");
    const QString dataDir = QDir::cleanPath(QDir(r.dataDir).absolutePath());
    // The staging folder sits beside the data directory (where a link to it points): the
    // swap is then one rename.
    const QString parent = dataParent(RealFolder(dataDir));
    const QString archiveName = QStringLiteral("备份文件: ") + r.archive;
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
    // What killed runs left: beside the data, and in the folder of the data before restores.
    RemoveDeadStaging(parent);
    RemoveDeadStaging(UndoFolder(dataDir));
    StagingDir staging(parent, QStringLiteral("restore"));
    if (!staging.isValid()) return failed + QLatin1Char('\n') + staging.errorString();

    // The restored database must be ours, sound and complete before it may replace anything.
    const UnpackedArchive u = UnpackArchive(r.archive, r.keys, staging.path(), parent, UnpackCheck::Schema, r.progress, r.needDisk);
    FaultPoint("restore-archive-read");
    if (!u.error.isEmpty()) return failed + QLatin1Char('\n') + u.error + QLatin1Char('\n') + archiveName;
    // The data it replaces are kept first, so that the restore can be undone.
    QString undo;
    if (r.keepUndo && QFileInfo(dataDir + QLatin1Char('/') + databaseFile()).isFile()) {
        Database current(QStringLiteral("KVRestoreUndo"));
        if (!db.isOpen()) {
            try {
                current.open(dataDir, Database::OpenMode::ReadOnly);
            } catch (const Exception&) {
                // Kept file by file below.
            }
        }
        const QString kept = keepUndoArchive(db.isOpen() ? db : current, dataDir, &undo);
        if (!kept.isEmpty())
            return failed + QLatin1Char('\n') + QStringLiteral("恢复前的数据不能保存,没有恢复:") + QLatin1Char('\n') + kept;
    }
    if (!syncFolder(staging.path())) return failed + QLatin1Char('\n') + QStringLiteral("不能写入文件") + QLatin1Char('\n') + archiveName;
    const QString swapError = SwapDataDirectory(db, staging.path(), dataDir);
    if (!swapError.isEmpty()) return failed + QLatin1Char('\n') + swapError;
    staging.keep();
    exclusive.reset();
    if (r.undoArchive) *r.undoArchive = undo;
    try {
        if (db.isOpen()) {
            recordRestore(db, r, undo);
        } else {
            Database restored(QStringLiteral("KVRestoreAudit"));
            restored.open(dataDir);
            recordRestore(restored, r, undo);
        }
    } catch (const Exception& e) {
        noteFailure(r, QStringLiteral("操作记录没有写入: ") + e.message());
    }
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
