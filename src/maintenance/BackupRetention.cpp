/*
 * Decides which backup archives in a folder to keep and removes the rest. Archives are found by
 * matching file names against a pattern made of a store part, a minute timestamp, an optional
 * sequence, an optional nightly mark and the suffix, then sorted newest first. RetainedArchives
 * turns their times into the set of list positions the retention counts keep. PruneArchives
 * deletes each candidate outside that set, together with its extra volumes, but skips any file
 * that a kept archive also lists. ArchiveStoreName is the mapping from a store name to the name
 * part used in file names.
 */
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
    // A zero or negative count adds nothing for this kind of period.
    if (count <= 0) return;
    QSet<qint64> seen;
    // Relies on made being newest first, so the first index met for a period key is that period's
    // newest. For example, days 3, 3, 2, 1 with count 2 keep indices 0 and 2.
    for (int i = 0; i < made.size() && seen.size() < count; ++i) {
        const qint64 p = period(made[i].date());
        if (seen.contains(p)) continue;
        seen.insert(p);
        kept.insert(i);
    }
}

}  // namespace

QString ArchiveStoreName(const QString& storeName) {
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString name;
    for (const QChar c : storeName) {
        const ushort u = c.unicode();
        // Each control character, DEL or reserved character becomes one underscore, so the length
        // is unchanged at this step.
        name += u < 0x20 || u == 0x7f || reserved.contains(c) ? QLatin1Char('_') : c;
    }
    while (name.contains(QStringLiteral(".."))) name.replace(QStringLiteral(".."), QStringLiteral("_"));
    // Blanks and dots at the front are trimmed before the byte cut, and at the back after it,
    // because the cut can leave a new trailing dot or blank. A name made only of blanks and single
    // dots comes out empty.
    const auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    while (!name.isEmpty() && trimmable(name.front())) name.remove(0, 1);
    // The cut keeps whole characters (never half of a surrogate pair).
    while (name.toUtf8().size() > kMaxArchiveStoreBytes) name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
    while (!name.isEmpty() && trimmable(name.back())) name.chop(1);
    return name;
}

QSet<int> RetainedArchives(const QList<QDateTime>& made, const Retention& r) {
    QSet<int> kept;
    // The first r.last positions are kept whatever their dates.
    for (int i = 0; i < made.size() && i < r.last; ++i) kept.insert(i);
    // The Julian day number is distinct for every calendar day.
    keepPerPeriod(made, r.daily, [](const QDate& d) { return d.toJulianDay(); }, kept);
    keepPerPeriod(
        made, r.weekly,
        [](const QDate& d) {
            int year = 0;
            const int week = d.weekNumber(&year);
            // The ISO week-year times 100 plus the week (1 to 53) is unique per week.
            // Late-December days that ISO puts in week 1 of year y map to y*100+1.
            return qint64(year) * 100 + week;
        },
        kept);
    // Year times 100 plus month (1 to 12) is unique per month.
    keepPerPeriod(made, r.monthly, [](const QDate& d) { return qint64(d.year()) * 100 + d.month(); }, kept);
    return kept;
}

QStringList ArchiveVolumes(const QString& archive) {
    QStringList out;
    // Numbering starts at 2 because the archive file itself is the first volume. The first number
    // with neither the current nor the legacy name on disk ends the scan.
    for (int k = 2;; ++k) {
        QString v = TKVBackupFile::VolumeFileName(archive, k);
        if (!QFileInfo::exists(v)) v = TKVBackupFile::LegacyVolumeFileName(archive, k);
        if (!QFileInfo::exists(v)) break;
        out << v;
    }
    return out;
}

namespace {

// storePattern: the regular expression of the names' store part.
QList<StoredArchive> archivesNamed(const QString& folder, const QString& storePattern, const QString& suffix) {
    const QDir dir(folder);
    const QString nightly = QString::fromUtf8(kNightlySuffix);
    // This is the part of the nightly suffix before the given suffix. With the default suffix, the
    // nightly archives match too and fill capture 3. If the nightly suffix does not end in suffix,
    // the mark is empty and no archive is flagged nightly.
    const QString nightlyMark = nightly.endsWith(suffix) ? nightly.chopped(suffix.size()) : QString();
    // Capture 1 is the minute timestamp, 2 the optional sequence, 3 the nightly mark. storePattern
    // goes in unescaped, so callers escape it.
    const QRegularExpression named(QLatin1Char('^') + storePattern + QStringLiteral("divuzur") +
                                   QStringLiteral("(\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d)(?:-(\\d+))?(") +
                                   QRegularExpression::escape(nightlyMark) + QStringLiteral(")?") +
                                   QRegularExpression::escape(suffix) + QStringLiteral("(?:\\.enc)?$"));
    QList<StoredArchive> list;
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = named.match(name);
        if (!m.hasMatch()) continue;
        StoredArchive a;
        a.file = dir.filePath(name);
        a.made = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd hh.mm"));
        // A name without "-n" counts as sequence 1.
        a.sequence = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        a.nightly = !m.captured(3).isEmpty();
        // A name whose timestamp does not parse into a valid date and time, such as month 13, is
        // dropped.
        if (a.made.isValid()) list << a;
    }
    // Newest time first; within the same minute, the higher sequence comes first.
    std::sort(list.begin(), list.end(), [](const StoredArchive& a, const StoredArchive& b) {
        return a.made != b.made ? a.made > b.made : a.sequence > b.sequence;
    });
    return list;
}

}  // namespace

QList<StoredArchive> ArchivesInFolder(const QString& folder, const QString& store, const QString& suffix) {
    // The store name is escaped so that regular-expression characters in it match literally.
    return archivesNamed(folder, QRegularExpression::escape(ArchiveStoreName(store)), suffix);
}

QList<StoredArchive> ArchivesOfAnyStore(const QString& folder, const QString& suffix) {
    return archivesNamed(folder, QStringLiteral(".*"), suffix);
}

QStringList PruneArchives(const QString& folder, const QString& store, const Retention& r, const QString& keep, bool allKinds,
                          QStringList* removed) {
    // With every count at zero or below, nothing is removed and *removed is left untouched.
    if (r.keepsAll()) return {};
    const QList<StoredArchive> stored = ArchivesInFolder(folder, store);
    QList<StoredArchive> all;
    for (const StoredArchive& a : stored)
        if (allKinds || a.nightly) all << a;
    QList<QDateTime> made;
    for (const StoredArchive& a : all) made << a.made;
    QSet<int> kept = RetainedArchives(made, r);
    // Positions 0 and 1 of the candidate list are always kept; with fewer candidates the extra
    // indices match nothing.
    kept << 0 << 1;
    const QString keepPath = QFileInfo(keep).absoluteFilePath();
    // Volumes are named by the hour: one kept archive's volume may share a name with an
    // old one's; so may an archive of the other kind.
    QStringList keptFiles;
    for (int i = 0; i < stored.size(); ++i) {
        // indexOf compares by file only, through StoredArchive::operator==.
        const qsizetype at = all.indexOf(stored[i]);  // -1: not ours to prune
        // Archives that are not candidates, and their volumes, also go into keptFiles, so a
        // candidate's volume sharing one of their names survives.
        if (at < 0 || kept.contains(int(at)) || QFileInfo(stored[i].file).absoluteFilePath() == keepPath)
            keptFiles << stored[i].file << ArchiveVolumes(stored[i].file);
    }
    QStringList failed;
    for (const StoredArchive& a : all) {
        if (keptFiles.contains(a.file)) continue;
        for (const QString& f : QStringList{a.file} + ArchiveVolumes(a.file)) {
            if (keptFiles.contains(f)) continue;
            // A failed removal does not stop the loop; the file is only listed in failed.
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
