#pragma once
// Backup and restore of the shop's data without widgets: the archive holds one
// consistent snapshot of the database (under the database file's name) and every other
// file of the data directory. A restore never touches the live data until the archive
// was read to its end and the restored database checked; then the directory is swapped
// in one rename, the old one kept until the swap succeeded.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv {

class Database;

// directory + store + "divuzur" + "yyyy-mm-dd hh.mm" + "备份文件" (the directory ends in "/").
QString BackupArchiveName(const QString& directory, const QString& storeName, const QDateTime& now);
// The same with "电子文档备份文件": where the documents folder is copied.
QString DocumentBackupName(const QString& directory, const QString& storeName, const QDateTime& now);

// The store name the archive is named after (set at first run).
QString BackupStoreName();

// Where a backup goes: target empty uses the folder stored under "DUDivuRove"; an
// existing folder gets an archive named by BackupArchiveName (the data directory itself
// is never used: its parent is); anything else is the archive's own name. Returns the
// archive, or an empty text with the reason in *error.
QString BackupTarget(const QString& target, const QString& dataDir, const QString& storeName, const QDateTime& now,
                     QString* error);

struct BackupRequest {
    QString archive;
    qint64 volumeSize = 0;  // 0: one file
    int threads = 0;        // 0: every core
    // file, percent; clear the flag to stop
    std::function<void(const QString&, int, bool&)> progress;
    // volume number; clear the flag to stop. Without it the next volume is simply written.
    std::function<void(int, bool&)> needDisk;
};

// The files of the data directory besides the database and its journals.
QStringList DataDirectoryFiles(const QString& dataDir);

// Writes the archive of the open database and its data directory. Empty when done,
// else the reason in the system's words.
QString BackupShopData(Database& db, const BackupRequest& request);

struct RestoreRequest {
    QString archive;
    QString dataDir;
    std::function<void(const QString&, int, bool&)> progress;
    std::function<void(int, bool&)> needDisk;  // without it a missing volume stops the restore
};

// Restores the archive over the data directory. db is the shop's database: closed for
// the swap and open again afterwards when it was open before, also after a failure.
// Empty when done, else the reason in the system's words; the live data are then unchanged.
QString RestoreShopData(Database& db, const RestoreRequest& request);

// Puts the prepared directory staging (beside the data directory) in the data
// directory's place with one rename; the old directory is kept until that succeeded,
// then removed. Files only the old one has are carried over, never the old database's
// journals. db is closed for the swap and opened again when it was open. Empty when
// done, else the reason; the data directory is then unchanged.
QString SwapDataDirectory(Database& db, const QString& staging, const QString& dataDir);

// The engine's integrity check and the schema check of the open database; empty when sound.
QStringList VerifyShopData(Database& db);

}  // namespace kv
