#pragma once
// The backup as the shop runs it, without widgets: into the backup folder and, when one
// is set, a second destination on another disk (a USB disk found by its label, a
// mounted share), each with its own encryption and retention; every archive is checked
// before it counts, and every destination reports its own result. Also the hourly
// snapshot kept for the day while the shop is open. kvshop-admin and the backup window
// both call these.

#include "maintenance/ArchiveCrypt.h"
#include "maintenance/BackupRetention.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kv {

class Database;

// One destination's settings.
struct DestinationSettings {
    QString where;           // a folder; for the second also "LABEL=name" or "LABEL=name/sub"
    QString passphraseFile;  // encrypted with the passphrase in this file's first line
    QString keyFile;         // or with this key file
    Retention keep;
    // The key of the settings: empty kind when unencrypted; the reason when it cannot be read.
    ArchiveKey key(QString* error) const;
};

// Per-machine settings of the backup (registry.ini, [ZIROZAVAVA]).
struct BackupSettings {
    DestinationSettings first;   // DUDivuRove, BackupPassphraseFile, BackupKeyFile, BackupKeep*
    DestinationSettings second;  // BackupSecondDir, BackupSecond*
    int hourlyMinutes = 60;      // BackupHourlyMinutes; 0: no hourly snapshots
    QString hourlyFolder;        // BackupHourlyDir; empty: "hourly" in the backup folder

    static BackupSettings read();
    bool write() const;
    // Every key the settings name (for a restore of an encrypted archive on this machine).
    QList<ArchiveKey> keys() const;
};

// The captions of the two destinations in reports.
inline constexpr const char* kFirstDestination = "备份保存位置";
inline constexpr const char* kSecondDestination = "第二备份位置";

// The folder a destination names: "LABEL=name[/sub]" is the mount point of the disk with
// that label (found through byLabel and the mount table), plus sub. Empty with the
// reason when the disk is not there or not mounted, or the folder does not exist.
QString ResolveDestination(const QString& where, QString* error, const QString& byLabel = QStringLiteral("/dev/disk/by-label"),
                           const QString& mountTable = QStringLiteral("/proc/self/mounts"));

struct BackupJob {
    QString target;  // a folder or an archive name; empty: the settings' folder
    bool nightly = false;  // the unattended job: default folder, retention
    bool toSecond = false;  // also to the second destination of the settings, when there is one
    qint64 volumeSize = 0;
    std::optional<Retention> keep;  // replaces the settings' retention of the first destination
    std::optional<ArchiveKey> key;  // replaces the settings' key of the first destination
    std::function<void(const QString&, int, bool&)> progress;
    QDateTime now = QDateTime::currentDateTime();
    std::optional<QString> store;  // the archives' store name; the database's when unset
};

struct DestinationResult {
    QString caption;
    QString archive;  // what was written
    QString error;    // empty when it was written and checked
    QStringList pruned;
};

struct BackupJobResult {
    QList<DestinationResult> destinations;
    bool ok() const;
    // The archive of the first destination, empty when it failed.
    QString archive() const;
    // One line per destination, as the tool prints and the notice keeps.
    QStringList lines() const;
    QString failures() const;
};

// Backs up the open database into the first destination (encrypted with the settings'
// key unless the job names one) and, with toSecond, copies the checked archive to the
// second one; then (nightly, or with keep) removes what the retention of each
// destination does not keep. A destination that fails keeps everything it had.
BackupJobResult RunBackupJob(Database& db, const BackupJob& job);

// The hourly snapshots: the folder, today's snapshots (newest first), and taking one
// (the snapshots of earlier days in the folder are removed).
QString HourlyFolder(const BackupSettings& settings);
QList<StoredArchive> HourlySnapshots(const QString& folder, const QString& store, const QDate& day);
struct SnapshotResult {
    QString archive;
    QString error;
    QStringList removed;
};
SnapshotResult TakeHourlySnapshot(Database& db, const QString& folder, const ArchiveKey& key, const QDateTime& now);
inline constexpr const char* kSnapshotSuffix = "快照文件";

// Writes a passphrase into a private file (replacing it). False when it cannot be written.
bool WritePassphraseFile(const QString& path, const QString& passphrase);
// Where the backup window keeps a typed passphrase of destination 1 or 2.
QString PassphraseFilePath(int destination);

// What is wrong with settings about to be saved, in the shop's words; empty when none.
// A second destination named by its label may be unplugged now.
QString CheckBackupSettings(const BackupSettings& s);

}  // namespace kv
