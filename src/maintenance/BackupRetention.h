#pragma once
// Which archives a backup folder keeps: the newest of each of the last days, weeks
// (ISO weeks: Monday to Sunday, the days around New Year in the week they belong to)
// and months that have an archive, and the newest few whatever their age; always the
// newest two. Only the store's own archives are ever removed, with their volumes, and
// without the owner's word only those the nightly job made; the archive just made and
// checked is always kept.

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kv {

struct Retention {
    int last = 0;     // the newest N archives
    int daily = 0;    // the newest archive of each of the N most recent days that have one
    int weekly = 0;   // ... weeks ...
    int monthly = 0;  // ... months ...
    bool keepsAll() const { return last <= 0 && daily <= 0 && weekly <= 0 && monthly <= 0; }
};

// The store name as it goes into archive names: one file name part whatever the name
// is (no separators, no "..", none of the characters other systems refuse in names, no
// control characters, no leading or trailing dots and blanks, at most
// kMaxArchiveStoreBytes bytes of UTF-8 without cutting a character). Whatever makes or
// finds an archive by its store passes the name through it.
QString ArchiveStoreName(const QString& storeName);
inline constexpr int kMaxArchiveStoreBytes = 90;

// The positions (in made, newest first) that the retention's rules keep.
QSet<int> RetainedArchives(const QList<QDateTime>& made, const Retention& r);

struct StoredArchive {
    QString file;
    QDateTime made;  // from its name
    int sequence = 1;  // "-2", "-3" ... of a second archive in the same minute
    bool nightly = false;  // made by the nightly job (kNightlySuffix)
    bool operator==(const StoredArchive& o) const { return file == o.file; }
};

// What the nightly job's archives end in instead of "备份文件": retention without an
// owner's word removes only these.
inline constexpr const char* kNightlySuffix = "自动备份文件";

// The store's archives in a folder whose names end in suffix (optionally followed by
// ".enc"; the backup suffix also finds the nightly job's), newest first: by the time and
// the sequence in their names, never by the order of the names.
QList<StoredArchive> ArchivesInFolder(const QString& folder, const QString& store, const QString& suffix = QStringLiteral("备份文件"));
// The same for archives of any store (a folder that holds one kind of archive only).
QList<StoredArchive> ArchivesOfAnyStore(const QString& folder, const QString& suffix);

// Removes the archives of the store in folder that the retention does not keep, with
// their volumes; only the nightly job's own archives unless allKinds (the owner said
// which to keep). Never `keep`, never the newest archive and the one before it (a
// damaged newest archive is never the only one left), never a volume a kept archive
// shares. Returns the files that could not be removed; the removed ones go to *removed.
QStringList PruneArchives(const QString& folder, const QString& store, const Retention& r, const QString& keep, bool allKinds,
                          QStringList* removed = nullptr);

// The volumes after the first of an archive that are on the disk.
QStringList ArchiveVolumes(const QString& archive);

}  // namespace kv
