#pragma once
// Backup and restore of the shop's data without widgets: the archive holds one
// consistent snapshot of the database (under the database file's name), the shop's
// other files of the data directory and a manifest that describes them. A backup is
// read back and checked against its manifest before it is placed under its name, and
// may be encrypted (ArchiveCrypt.h). A restore never touches the live data until the
// archive was read to its end and the restored database checked; then the current data
// are kept in an archive of their own (so the restore can be undone), the directory is
// swapped in (journalled: an interrupted swap is completed at the next open) and the
// audit trail says what was restored, from where and by whom. Working folders of killed
// runs are cleared by the next run.

#include "maintenance/ArchiveCrypt.h"
#include "maintenance/ArchiveManifest.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kv {

class Database;

// directory + store + "divuzur" + "yyyy-mm-dd hh.mm" + "备份文件" (the directory ends in
// "/"); the store as ArchiveStoreName makes it one safe part of a file name.
QString BackupArchiveName(const QString& directory, const QString& storeName, const QDateTime& now);
// The same with "电子文档备份文件": where the documents folder is copied.
QString DocumentBackupName(const QString& directory, const QString& storeName, const QDateTime& now);

// BackupArchiveName (ending in suffix), or with "-2", "-3" ... before the suffix when
// that name (or a volume of it, or the other kind's name of the same minute) exists: an
// archive is never written over another, and the archives of one minute are numbered.
QString FreeBackupArchiveName(const QString& folder, const QString& storeName, const QDateTime& now,
                              const QString& suffix = QStringLiteral("备份文件"));

// The store name the archive is named after (set at first run).
QString BackupStoreName();

// Where a backup goes: target empty uses the folder stored under "DUDivuRove"; an
// existing folder gets an archive named by BackupArchiveName (never in the data
// directory or below it: its parent is used), with "-2", "-3" ... before "备份文件" when
// that name is taken; a name that looks like an archive's (LooksLikeArchiveName) is the
// archive's own name, which must not exist yet (an archive inside the data directory
// goes to its parent); any other path that does not exist is made a new private folder
// (its parent must exist) and gets a named archive, ending in suffix. Returns the
// archive, or an empty text with the reason in *error.
QString BackupTarget(const QString& target, const QString& dataDir, const QString& storeName, const QDateTime& now,
                     QString* error, const QString& suffix = QStringLiteral("备份文件"));

// A name ending in "备份文件" (with ".enc" after it for an encrypted one) or in a short
// extension (".bak", ".kvb"): an archive's name rather than a folder's.
bool LooksLikeArchiveName(const QString& path);
// The name an encrypted archive gets: the plain name with ".enc".
QString EncryptedArchiveName(const QString& plainName);

struct BackupRequest {
    QString archive;
    qint64 volumeSize = 0;  // 0: one file
    int threads = 0;        // 0: every core
    // file, percent; clear the flag to stop
    std::function<void(const QString&, int, bool&)> progress;
    // volume number; clear the flag to stop. Without it the next volume is simply written.
    std::function<void(int, bool&)> needDisk;
    // Set: the placed archive is encrypted with it (one volume only); its plain form is
    // made in a private working folder beside the data, never at the archive's place.
    ArchiveKey key;
    // Read the archive back and check it against its manifest before it is placed.
    bool verify = true;
};

// The shop's own files of the data directory besides the database: the template
// bodies, named by their ids.
QStringList ShopDataFiles(Database& db);

// Writes the archive of the open database, its template bodies and its manifest. The
// snapshot is checked before anything is written under the archive's name; the archive
// (and its volumes) are written beside, read back and checked, synced and then renamed
// into place, never over an existing file. Empty when done, else the reason in the
// system's words.
QString BackupShopData(Database& db, const BackupRequest& request);

// Copies a placed archive (decrypted with sourceKey when it is encrypted) to target
// (encrypted with targetKey when set), through a working name beside target; the copy
// is read back and compared before it gets its name. Empty when done, else the reason.
QString CopyArchive(const QString& source, const ArchiveKey& sourceKey, const QString& target, const ArchiveKey& targetKey);

struct UnpackedArchive {
    QString error;  // empty when the archive was read and its shop is sound
    bool encrypted = false;
    ArchiveKey::Kind keyKind = ArchiveKey::Kind::None;
    bool wrongKey = false;  // encrypted, and none of the keys given is its key
    std::optional<ArchiveManifest> manifest;
};

// Reads the archive into the empty folder dir (an encrypted one is first decrypted in a
// working folder of workParent with the first of keys that is its key) and checks what
// came out as far as `check` says (CheckUnpackedShop). The manifest is taken out of dir.
UnpackedArchive UnpackArchive(const QString& archive, const QList<ArchiveKey>& keys, const QString& dir,
                              const QString& workParent, UnpackCheck check,
                              const std::function<void(const QString&, int, bool&)>& progress = {},
                              const std::function<void(int, bool&)>& needDisk = {});

// verify-archive: unpacks into a temporary folder and checks, touching no shop. The
// result's error is empty when the archive is sound.
UnpackedArchive VerifyArchive(const QString& archive, const QList<ArchiveKey>& keys);

struct RestoreRequest {
    QString archive;
    QString dataDir;
    std::function<void(const QString&, int, bool&)> progress;
    std::function<void(int, bool&)> needDisk;  // without it a missing volume stops the restore
    QList<ArchiveKey> keys;  // tried in order on an encrypted archive
    // Keep the data the restore replaces in an archive of UndoFolder (refused when that
    // cannot be written).
    bool keepUndo = true;
    // Who restores, for the audit trail (the login name when empty).
    QString userId, userName;
    // Set to the archive that holds the data before the restore.
    QString* undoArchive = nullptr;
    // Set to what could not be recorded afterwards (the restore itself is done).
    QString* note = nullptr;
};

// Where a restore keeps the data it replaces: "before-restore" beside the data
// directory, or in $KVSHOP_HOME for a server shop. The newest kKeptUndoArchives stay.
QString UndoFolder(const QString& dataDir);
inline constexpr int kKeptUndoArchives = 5;
// The newest archive of UndoFolder, empty when there is none.
QString NewestUndoArchive(const QString& dataDir);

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
