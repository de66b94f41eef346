#pragma once
// Backup and restore of the shop's data without widgets: the archive holds one
// consistent snapshot of the database (under the database file's name) and the shop's
// other files of the data directory. A restore never touches the live data until the
// archive was read to its end and the restored database checked; then the directory is
// swapped in (journalled: an interrupted swap is completed at the next open). Working
// folders of killed runs are cleared by the next run.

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

// BackupArchiveName, or with "-2", "-3" ... before "备份文件" when the name (or a volume
// of it) exists: an archive is never written over another.
QString FreeBackupArchiveName(const QString& folder, const QString& storeName, const QDateTime& now);

// The store name the archive is named after (set at first run).
QString BackupStoreName();

// Where a backup goes: target empty uses the folder stored under "DUDivuRove"; an
// existing folder gets an archive named by BackupArchiveName (never in the data
// directory or below it: its parent is used), with "-2", "-3" ... before "备份文件" when
// that name is taken; anything else is the archive's own name, which must not exist
// yet (an archive inside the data directory goes to its parent). Returns the archive,
// or an empty text with the reason in *error.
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

// The shop's own files of the data directory besides the database: the template
// bodies, named by their ids.
QStringList ShopDataFiles(Database& db);

// Writes the archive of the open database and its template bodies. The snapshot is
// checked before anything is written under the archive's name; the archive (and its
// volumes) are written beside, synced and then renamed into place, never over an
// existing file. Empty when done, else the reason in the system's words.
QString BackupShopData(Database& db, const BackupRequest& request);

struct RestoreRequest {
    QString archive;
    QString dataDir;
    std::function<void(const QString&, int, bool&)> progress;
    std::function<void(int, bool&)> needDisk;  // without it a missing volume stops the restore
};

// Restores the archive over the data directory. Needs the shop in exclusive use: db is
// the shop's database, open (its use is made exclusive, and it is open again afterwards,
// also after a failure) or not. Empty when done, else the reason in the system's words;
// the live data are then unchanged.
QString RestoreShopData(Database& db, const RestoreRequest& request);

// Puts the prepared folder staging (beside the data directory) in the data directory's
// place (a journalled swap, see DirectorySwap.h). Files only the old folder has are
// carried over, never the old database's journals. db is closed for the swap and opened
// again when it was open; the caller holds the shop in exclusive use. Empty when done,
// else the reason; the data directory is then unchanged.
QString SwapDataDirectory(Database& db, const QString& staging, const QString& dataDir);

// The engine's integrity check, the schema check (unless an upgrade is due: that will
// add what is missing) and rows that lost their document, of the open database.
// Empty when sound.
QStringList VerifyShopData(Database& db);

}  // namespace kv
