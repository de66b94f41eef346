#pragma once
// Which archives a backup folder keeps: the newest of each of the last days, weeks
// (ISO weeks: Monday to Sunday, the days around New Year in the week they belong to)
// and months that have an archive, and the newest few whatever their age. Only the
// store's own archives are ever removed, with their volumes; the archive just made and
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

// The positions (in made, newest first) that the retention keeps.
QSet<int> RetainedArchives(const QList<QDateTime>& made, const Retention& r);

struct StoredArchive {
    QString file;
    QDateTime made;  // from its name
    int sequence = 1;  // "-2", "-3" ... of a second archive in the same minute
};

// The store's archives in a folder whose names end in suffix (optionally followed by
// ".enc"), newest first.
QList<StoredArchive> ArchivesInFolder(const QString& folder, const QString& store, const QString& suffix = QStringLiteral("备份文件"));

// Removes the archives of the store in folder that the retention does not keep (never
// `keep`, never a volume a kept archive shares), with their volumes. Returns the files
// that could not be removed; the removed ones go to *removed.
QStringList PruneArchives(const QString& folder, const QString& store, const Retention& r, const QString& keep,
                          QStringList* removed = nullptr);

// The volumes after the first of an archive that are on the disk.
QStringList ArchiveVolumes(const QString& archive);

}  // namespace kv
