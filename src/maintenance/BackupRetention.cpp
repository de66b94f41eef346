#include "maintenance/BackupRetention.h"

#include "maintenance/KVBackupFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace kv {

namespace {

// The newest archive of each of the first `count` periods that have one.
void keepPerPeriod(const QList<QDateTime>& made, int count, const std::function<qint64(const QDate&)>& period, QSet<int>& kept) {
    if (count <= 0) return;
    QSet<qint64> seen;
    for (int i = 0; i < made.size() && seen.size() < count; ++i) {
        const qint64 p = period(made[i].date());
        if (seen.contains(p)) continue;
        seen.insert(p);
        kept.insert(i);
    }
}

}  // namespace

QSet<int> RetainedArchives(const QList<QDateTime>& made, const Retention& r) {
    QSet<int> kept;
    for (int i = 0; i < made.size() && i < r.last; ++i) kept.insert(i);
    keepPerPeriod(made, r.daily, [](const QDate& d) { return d.toJulianDay(); }, kept);
    keepPerPeriod(
        made, r.weekly,
        [](const QDate& d) {
            int year = 0;
            const int week = d.weekNumber(&year);
            return qint64(year) * 100 + week;
        },
        kept);
    keepPerPeriod(made, r.monthly, [](const QDate& d) { return qint64(d.year()) * 100 + d.month(); }, kept);
    return kept;
}

QStringList ArchiveVolumes(const QString& archive) {
    QStringList out;
    for (int k = 2;; ++k) {
        QString v = TKVBackupFile::VolumeFileName(archive, k);
        if (!QFileInfo::exists(v)) v = TKVBackupFile::LegacyVolumeFileName(archive, k);
        if (!QFileInfo::exists(v)) break;
        out << v;
    }
    return out;
}

QList<StoredArchive> ArchivesInFolder(const QString& folder, const QString& store, const QString& suffix) {
    const QDir dir(folder);
    const QRegularExpression named(QLatin1Char('^') + QRegularExpression::escape(store + QStringLiteral("divuzur")) +
                                   QStringLiteral("(\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d)(?:-(\\d+))?") +
                                   QRegularExpression::escape(suffix) + QStringLiteral("(?:\\.enc)?$"));
    QList<StoredArchive> list;
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = named.match(name);
        if (!m.hasMatch()) continue;
        StoredArchive a;
        a.file = dir.filePath(name);
        a.made = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd hh.mm"));
        a.sequence = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        if (a.made.isValid()) list << a;
    }
    std::sort(list.begin(), list.end(), [](const StoredArchive& a, const StoredArchive& b) {
        return a.made != b.made ? a.made > b.made : a.sequence > b.sequence;
    });
    return list;
}

QStringList PruneArchives(const QString& folder, const QString& store, const Retention& r, const QString& keep,
                          QStringList* removed) {
    if (r.keepsAll()) return {};
    const QList<StoredArchive> all = ArchivesInFolder(folder, store);
    QList<QDateTime> made;
    for (const StoredArchive& a : all) made << a.made;
    const QSet<int> kept = RetainedArchives(made, r);
    const QString keepPath = QFileInfo(keep).absoluteFilePath();
    // Volumes are named by the hour: one kept archive's volume may share a name with an old one's.
    QStringList keptFiles;
    for (int i = 0; i < all.size(); ++i)
        if (kept.contains(i) || QFileInfo(all[i].file).absoluteFilePath() == keepPath)
            keptFiles << all[i].file << ArchiveVolumes(all[i].file);
    QStringList failed;
    for (const StoredArchive& a : all) {
        if (keptFiles.contains(a.file)) continue;
        for (const QString& f : QStringList{a.file} + ArchiveVolumes(a.file)) {
            if (keptFiles.contains(f)) continue;
            if (QFile::remove(f)) {
                if (removed) *removed << f;
            } else {
                failed << f;
            }
        }
    }
    return failed;
}

}  // namespace kv
