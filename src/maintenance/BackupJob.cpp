/*
 * Reads and writes the per-machine backup settings, turns a destination setting into a folder, and
 * runs a backup job and the hourly snapshot on top of BackupShopData, CopyArchive and
 * PruneArchives. RunBackupJob reads the settings afresh on each call and writes the first
 * destination's archive. When asked, it copies that checked archive to the second destination,
 * then prunes each destination that succeeded. Its result holds one DestinationResult per
 * destination, with the first at index 0; ok, archive, lines and failures all rely on that order.
 * A second destination may be a disk named by its label, found through the by-label links and the
 * mount table.
 */
#include "maintenance/BackupJob.h"

#include "data/Database.h"
#include "data/SafeFiles.h"
#include "maintenance/BackupLogic.h"
#include "platform/Home.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace kv {

namespace {

// An empty or negative value gives the fallback, but text that is no number gives 0 because toInt
// fails to 0: "-3" gives 7 for KeepDaily, "abc" gives 0.
int intSetting(const QString& name, int fallback) {
    const QString v = ReadIntSetting(name);
    return v.isEmpty() || v.toInt() < 0 ? fallback : v.toInt();
}

// Setting names are the prefix plus a fixed tail, so prefix "BackupSecond" reads
// "BackupSecondKeepDaily"; the folder has its own setting name because the first destination's is
// not prefix-based.
DestinationSettings readDestination(const QString& prefix, const QString& folderSetting) {
    DestinationSettings d;
    d.where = ReadSetting(folderSetting).trimmed();
    d.passphraseFile = ReadSetting(prefix + QStringLiteral("PassphraseFile")).trimmed();
    d.keyFile = ReadSetting(prefix + QStringLiteral("KeyFile")).trimmed();
    d.keep.daily = intSetting(prefix + QStringLiteral("KeepDaily"), 7);
    d.keep.weekly = intSetting(prefix + QStringLiteral("KeepWeekly"), 4);
    d.keep.monthly = intSetting(prefix + QStringLiteral("KeepMonthly"), 12);
    d.keep.last = intSetting(prefix + QStringLiteral("KeepCount"), 0);
    return d;
}

// The writes run in order and stop at the first failure, so a false result can leave the earlier
// settings already written.
bool writeDestination(const DestinationSettings& d, const QString& prefix, const QString& folderSetting) {
    return WriteSetting(folderSetting, d.where) && WriteSetting(prefix + QStringLiteral("PassphraseFile"), d.passphraseFile) &&
           WriteSetting(prefix + QStringLiteral("KeyFile"), d.keyFile) &&
           WriteSetting(prefix + QStringLiteral("KeepDaily"), QString::number(d.keep.daily)) &&
           WriteSetting(prefix + QStringLiteral("KeepWeekly"), QString::number(d.keep.weekly)) &&
           WriteSetting(prefix + QStringLiteral("KeepMonthly"), QString::number(d.keep.monthly));
}

// /proc/self/mounts writes blanks and the like as octal escapes ("\040").
QString unescapeMount(const QByteArray& field) {
    // A backslash is decoded only when three more characters follow and they parse as octal:
    // "a\040b" becomes "a b", while "a\09x" is copied unchanged.
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(c);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromLocal8Bit(out);
}

// udev names labels with blanks and slashes as "\x20" and "\x2f".
QString labelFileName(const QString& label) {
    QString name;
    for (const QChar c : label) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            name += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            name += c;
    }
    return name;
}

// Two paths are on the same disk when both can be stat'ed and share st_dev; a failed stat on
// either counts as different.
bool sameDisk(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev;
}

}  // namespace

// A key file wins over a passphrase file; with neither the key is unset and error is left
// untouched, so callers test error rather than the key.
ArchiveKey DestinationSettings::key(QString* error) const {
    if (!keyFile.isEmpty()) return KeyFromFile(keyFile, error);
    if (!passphraseFile.isEmpty()) return PassphraseFromFile(passphraseFile, error);
    return {};
}

// The setting names here must match those in write(), or saved settings would not read back.
BackupSettings BackupSettings::read() {
    BackupSettings s;
    s.first = readDestination(QStringLiteral("Backup"), QStringLiteral("DUDivuRove"));
    s.second = readDestination(QStringLiteral("BackupSecond"), QStringLiteral("BackupSecondDir"));
    s.hourlyMinutes = intSetting(QStringLiteral("BackupHourlyMinutes"), 60);
    s.hourlyFolder = ReadSetting(QStringLiteral("BackupHourlyDir")).trimmed();
    return s;
}

bool BackupSettings::write() const {
    return writeDestination(first, QStringLiteral("Backup"), QStringLiteral("DUDivuRove")) &&
           writeDestination(second, QStringLiteral("BackupSecond"), QStringLiteral("BackupSecondDir")) &&
           WriteSetting(QStringLiteral("BackupHourlyMinutes"), QString::number(hourlyMinutes)) &&
           WriteSetting(QStringLiteral("BackupHourlyDir"), hourlyFolder);
}

// Unlike key(), both the key file and the passphrase file of a destination contribute, so a
// restore can try either one; files that cannot be read are skipped silently.
QList<ArchiveKey> BackupSettings::keys() const {
    QList<ArchiveKey> keys;
    for (const DestinationSettings* d : {&first, &second}) {
        QString ignored;
        if (!d->keyFile.isEmpty())
            if (ArchiveKey k = KeyFromFile(d->keyFile, &ignored); k.isSet()) keys << k;
        if (!d->passphraseFile.isEmpty())
            if (ArchiveKey k = PassphraseFromFile(d->passphraseFile, &ignored); k.isSet()) keys << k;
    }
    return keys;
}

// A plain folder is returned as an absolute path only if it is a directory. "LABEL=USB BAK/kv"
// splits at the first slash into label "USB BAK" and sub "kv", and looks up the link
// "<byLabel>/USB\x20BAK".
QString ResolveDestination(const QString& where, QString* error, const QString& byLabel, const QString& mountTable) {
    if (!where.startsWith(QStringLiteral("LABEL="))) {
        if (QFileInfo(where).isDir()) return QFileInfo(where).absoluteFilePath();
        *error = QStringLiteral("文件夹不存在: ") + where;
        return {};
    }
    const QString rest = where.mid(6);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString label = slash < 0 ? rest : rest.left(slash);
    const QString sub = slash < 0 ? QString() : rest.mid(slash + 1);
    const QFileInfo link(byLabel + QLatin1Char('/') + labelFileName(label));
    const QString notPlugged = QStringLiteral("标签为 %1 的磁盘没有插上").arg(label);
    if (!link.exists()) {
        *error = notPlugged;
        return {};
    }
    // The by-label entry is a link; its canonical path is the device node that the mount table is
    // matched against.
    const QString device = link.canonicalFilePath();
    QFile mounts(mountTable);
    QString mountPoint;
    // A mount table that cannot be opened leaves mountPoint empty, which is reported as the disk
    // not being mounted.
    if (mounts.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : mounts.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 2) continue;
            const QString source = unescapeMount(fields[0]);
            // A source is matched either as written or through its own canonical path, for sources
            // that are themselves links; the first matching line wins.
            if (source == device || QFileInfo(source).canonicalFilePath() == device) {
                mountPoint = unescapeMount(fields[1]);
                break;
            }
        }
    }
    if (mountPoint.isEmpty()) {
        *error = QStringLiteral("标签为 %1 的磁盘 (%2) 没有挂载").arg(label, device);
        return {};
    }
    const QString folder = sub.isEmpty() ? mountPoint : QDir(mountPoint).filePath(sub);
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("文件夹不存在: ") + folder;
        return {};
    }
    return QDir::cleanPath(folder);
}

bool BackupJobResult::ok() const {
    // No destination at all means the job never got as far as trying one, so it is not a success.
    if (destinations.isEmpty()) return false;
    for (const DestinationResult& d : destinations)
        if (!d.error.isEmpty()) return false;
    return true;
}

QString BackupJobResult::archive() const {
    return destinations.isEmpty() || !destinations.first().error.isEmpty() ? QString() : destinations.first().archive;
}

QStringList BackupJobResult::lines() const {
    QStringList lines;
    for (int i = 0; i < destinations.size(); ++i) {
        const DestinationResult& d = destinations[i];
        // The first destination is the backup itself, said as it always was.
        if (i == 0) lines << (d.error.isEmpty() ? QStringLiteral("数据库成功备份到：") + d.archive : d.error);
        else if (d.error.isEmpty()) lines << d.caption + QStringLiteral(": 备份文件已复制到：") + d.archive;
        else lines << d.caption + QStringLiteral(": ") + d.error;
    }
    return lines;
}

QString BackupJobResult::failures() const {
    QStringList text;
    const QStringList all = lines();
    // The indexes match because lines() yields exactly one line per destination, in the same
    // order.
    for (int i = 0; i < destinations.size(); ++i)
        if (!destinations[i].error.isEmpty()) text << all[i];
    return text.join(QLatin1Char('\n'));
}

namespace {

// The encrypted form's name of an archive named by the shop's pattern; a name the user
// gave stays as given.
QString encryptedTarget(const QString& archive) {
    // Only generated names, which end in the pattern suffix, get ".enc" appended: "X备份文件" becomes
    // "X备份文件.enc", while a user's "shop.zip" stays "shop.zip".
    return archive.endsWith(QStringLiteral("备份文件")) ? EncryptedArchiveName(archive) : archive;
}

QString storeOf(Database& db) {
    Statement st = db.prepare(QStringLiteral("SELECT COMPANY_NAME FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = 'G001'"), false);
    // A missing company row gives an empty store name instead of an error.
    return st.next() ? st.value(0).toString() : QString();
}

// Copies the first destination's archive to the second one.
DestinationResult toSecond(Database& db, const BackupSettings& settings, const QString& source, const ArchiveKey& sourceKey,
                           const QString& plainName) {
    // The copy takes the plain file name and re-encrypts it under the second destination's own
    // key, or leaves it plain; CopyArchive decrypts with the first key.
    DestinationResult d;
    d.caption = QString::fromUtf8(kSecondDestination);
    QString error;
    const QString folder = ResolveDestination(settings.second.where, &error);
    if (folder.isEmpty()) {
        d.error = QStringLiteral("没有找到: ") + error;
        return d;
    }
    // An unplugged stick or an unmounted share leaves an empty folder on the shop's own disk.
    if (db.sqlite() && sameDisk(folder, db.dataDir())) {
        d.error = QStringLiteral("%1 与数据库在同一个磁盘上(磁盘没有插上或网络共享没有挂载?)").arg(folder);
        return d;
    }
    const ArchiveKey key = settings.second.key(&error);
    if (!error.isEmpty()) {
        d.error = error;
        return d;
    }
    d.archive = folder + QLatin1Char('/') + QFileInfo(plainName).fileName();
    if (key.isSet()) d.archive = encryptedTarget(d.archive);
    d.error = CopyArchive(source, sourceKey, d.archive, key);
    return d;
}

}  // namespace

BackupJobResult RunBackupJob(Database& db, const BackupJob& job) {
    BackupJobResult result;
    const BackupSettings settings = BackupSettings::read();
    DestinationResult first;
    first.caption = QString::fromUtf8(kFirstDestination);
    QString target = job.target;
    // Only the nightly job falls back to the default folder; otherwise an empty target lets
    // BackupTarget read the folder setting or report that none was chosen.
    if (target.isEmpty() && settings.first.where.isEmpty() && job.nightly) {
        // The unattended job needs no choice in the program first.
        target = DefaultBackupDir();
        if (!MakePrivateDir(target)) {
            first.error = QStringLiteral("不能建立文件夹: ") + target;
            result.destinations << first;
            return result;
        }
    }
    QString error;
    // A key given by the job means the settings' key files are not read, so their errors cannot
    // stop the job.
    const ArchiveKey key = job.key ? *job.key : settings.first.key(&error);
    if (!error.isEmpty()) {
        first.error = error;
        result.destinations << first;
        return result;
    }
    const QString store = job.store ? *job.store : storeOf(db);
    // The nightly job's archives say so in their names: its retention removes only those.
    const QString plainName = BackupTarget(target, db.dataDir(), store, job.now, &error,
                                           job.nightly ? QString::fromUtf8(kNightlySuffix) : QStringLiteral("备份文件"));
    if (plainName.isEmpty()) {
        first.error = error;
        result.destinations << first;
        return result;
    }
    first.archive = key.isSet() ? encryptedTarget(plainName) : plainName;
    BackupRequest r;
    r.archive = first.archive;
    r.volumeSize = job.volumeSize;
    r.progress = job.progress;
    r.key = key;
    first.error = BackupShopData(db, r);
    result.destinations << first;
    // When the first archive fails, nothing is copied and nothing is pruned anywhere.
    if (!first.error.isEmpty()) return result;

    if (job.toSecond && !settings.second.where.isEmpty()) result.destinations << toSecond(db, settings, first.archive, key, plainName);

    // Each destination that holds its new archive keeps what its retention says.
    const bool prune = job.nightly || job.keep;
    // Pruning runs only for the nightly job or an explicit keep, and skips destinations that
    // failed so that they keep every archive they had.
    for (int i = 0; prune && i < result.destinations.size(); ++i) {
        DestinationResult& d = result.destinations[i];
        if (!d.error.isEmpty()) continue;
        // The job's keep replaces only the first destination's retention; the second always uses
        // its settings.
        const Retention keep = i == 0 ? job.keep.value_or(settings.first.keep) : settings.second.keep;
        // By hand, --keep is the owner's word on every archive of the store.
        const bool allKinds = i == 0 && job.keep && !job.nightly;
        const QStringList left = PruneArchives(QFileInfo(d.archive).absolutePath(), store, keep, d.archive, allKinds, &d.pruned);
        // Archives that could not be removed turn an otherwise written destination into a failure
        // for ok() and failures().
        if (!left.isEmpty()) d.error = QStringLiteral("不能删除旧的备份文件: ") + left.join(QStringLiteral(", "));
    }
    return result;
}

QString HourlyFolder(const BackupSettings& settings) {
    if (!settings.hourlyFolder.isEmpty()) return settings.hourlyFolder;
    // The first destination is never a label (CheckBackupSettings refuses it), so "/backup" simply
    // gives "/backup/hourly".
    const QString base = settings.first.where.isEmpty() ? DefaultBackupDir() : settings.first.where;
    return QDir(base).filePath(QStringLiteral("hourly"));
}

QList<StoredArchive> HourlySnapshots(const QString& folder, const QString& store, const QDate& day) {
    QList<StoredArchive> today;
    for (const StoredArchive& a : ArchivesInFolder(folder, store, QString::fromUtf8(kSnapshotSuffix)))
        if (a.made.date() == day) today << a;
    return today;
}

SnapshotResult TakeHourlySnapshot(Database& db, const QString& folder, const ArchiveKey& key, const QDateTime& now) {
    SnapshotResult s;
    if (!MakePrivateDir(folder)) {
        s.error = QStringLiteral("不能建立文件夹: ") + folder;
        return s;
    }
    const QString store = storeOf(db);
    const QString plain = BackupArchiveName(folder, store, now);
    // The pattern suffix is cut off the generated name and replaced with the snapshot suffix; a
    // taken name, plain or with ".enc", is retried as "<head>-2", "<head>-3" and so on before the
    // suffix.
    QString name = plain.left(plain.size() - QStringLiteral("备份文件").size()) + QString::fromUtf8(kSnapshotSuffix);
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral(".enc")); ++n)
        name = plain.left(plain.size() - QStringLiteral("备份文件").size()) + QStringLiteral("-%1").arg(n) +
               QString::fromUtf8(kSnapshotSuffix);
    s.archive = key.isSet() ? name + QStringLiteral(".enc") : name;
    BackupRequest r;
    r.archive = s.archive;
    r.key = key;
    s.error = BackupShopData(db, r);
    // Earlier snapshots are removed only after the new one was written, so a failed snapshot
    // leaves yesterday's in place.
    if (!s.error.isEmpty()) return s;
    // Kept for the day: the nightly backup holds the days before.
    for (const StoredArchive& a : ArchivesInFolder(folder, store, QString::fromUtf8(kSnapshotSuffix)))
        if (a.made.date() < now.date() && QFile::remove(a.file)) s.removed << a.file;
    return s;
}

QString PassphraseFilePath(int destination) {
    // Destination 1 gives "<home>/backup-passphrase-1".
    return KvshopHome() + QStringLiteral("/backup-passphrase-%1").arg(destination);
}

QString CheckBackupSettings(const BackupSettings& s) {
    const auto checkDestination = [](const DestinationSettings& d, const QString& caption) -> QString {
        // A label destination is not checked for existence here, since its disk may be unplugged
        // while the settings are saved.
        if (!d.where.isEmpty() && !d.where.startsWith(QStringLiteral("LABEL=")) && !QFileInfo(d.where).isDir())
            return caption + QStringLiteral("的文件夹不存在: ") + d.where;
        // "LABEL=" with nothing after it has exactly six characters.
        if (d.where.startsWith(QStringLiteral("LABEL=")) && d.where.size() == 6) return caption + QStringLiteral("没有写磁盘的标签");
        QString error;
        // key() is called only for the error it reports; the key itself is discarded.
        d.key(&error);
        if (!error.isEmpty()) return caption + QStringLiteral(": ") + error;
        return {};
    };
    // Only the first problem found is returned, in this order: label on the first destination,
    // each destination's folder and key, same folder twice, then the hourly folder.
    if (s.first.where.startsWith(QStringLiteral("LABEL=")))
        return QString::fromUtf8(kFirstDestination) + QStringLiteral("必须是一个文件夹");
    for (const auto& [d, caption] : {std::pair{&s.first, kFirstDestination}, std::pair{&s.second, kSecondDestination}})
        if (const QString e = checkDestination(*d, QString::fromUtf8(caption)); !e.isEmpty()) return e;
    if (!s.second.where.isEmpty() && !s.first.where.isEmpty() && !s.second.where.startsWith(QStringLiteral("LABEL=")) &&
        QDir(s.second.where) == QDir(s.first.where))
        return QStringLiteral("第二备份位置不能和备份保存位置相同");
    if (!s.hourlyFolder.isEmpty() && !QFileInfo(s.hourlyFolder).isDir())
        return QStringLiteral("每小时快照的文件夹不存在: ") + s.hourlyFolder;
    return {};
}

bool WritePassphraseFile(const QString& path, const QString& passphrase) {
    // The result of making the folder is not checked; an unusable folder shows up as a failed
    // write.
    MakePrivateDir(QFileInfo(path).absolutePath());
    // The trailing newline ends the first line, which the key reading takes as the passphrase.
    if (!WriteFileAtomically(path, passphrase.toUtf8() + '\n')) return false;
    return MakePrivateFile(path);
}

}  // namespace kv
