/*
 * Keeps failures of unattended backups in one owner-only file under KvshopHome().
 * RecordBackupFailure adds an entry of a time line and a reason line, with a "----" line between
 * entries. TakeBackupFailureNotice reads every entry, deletes the file and joins the entries into
 * one message. ClearBackupFailure drops the file. Entries are trimmed when written and when read,
 * so blank padding never yields an empty entry.
 */
#include "platform/BackupNotice.h"

#include "data/SafeFiles.h"
#include "platform/Home.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace kv {

namespace {
// Between two failures in the file.
const QByteArray kSeparator("\n----\n");
}  // namespace

QString BackupFailureFile() { return KvshopHome() + QStringLiteral("/backup-failed.txt"); }

bool RecordBackupFailure(const QString& reason, const QDateTime& when) {
    MakePrivateDir(KvshopHome());
    // An hourly snapshot's failure must not hide the nightly one's: they are kept together.
    QByteArray before;
    {
        QFile old(BackupFailureFile());
        if (old.open(QIODevice::ReadOnly)) before = old.readAll().trimmed();
    }
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write keeps the failures recorded before.
    QSaveFile f(BackupFailureFile());
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!before.isEmpty()) f.write(before + kSeparator);
    f.write(when.toString(QStringLiteral("yyyy-MM-dd hh:mm")).toUtf8() + '\n' + reason.toUtf8() + '\n');
    return f.commit();
}

void ClearBackupFailure() { QFile::remove(BackupFailureFile()); }

QString TakeBackupFailureNotice() {
    QFile f(BackupFailureFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll().trimmed();
    f.close();
    // The file is removed before parsing, so each failure is shown once.
    f.remove();
    QStringList told;
    qsizetype from = 0;
    // The `<=` lets the piece after the last separator be read. For "A\n----\nB", the first piece
    // is "A" and from becomes 7. The second piece is "B" (no separator found, so to = 8), and from
    // becomes 14, which ends the loop.
    while (from <= all.size()) {
        qsizetype to = all.indexOf(kSeparator, from);
        if (to < 0) to = all.size();
        const QString text = QString::fromUtf8(all.mid(from, to - from)).trimmed();
        from = to + kSeparator.size();
        if (text.isEmpty()) continue;
        // An entry without a newline shows as its time alone, with an empty reason.
        const qsizetype nl = text.indexOf(QLatin1Char('\n'));
        const QString when = nl < 0 ? text : text.left(nl);
        const QString reason = nl < 0 ? QString() : text.mid(nl + 1);
        told << QStringLiteral("自动数据备份没有成功 (") + when + QStringLiteral(")：\n") + reason;
    }
    if (told.isEmpty()) return {};
    return told.join(QStringLiteral("\n\n")) + QStringLiteral("\n请检查数据备份保存位置，然后手工备份一次数据");
}

}  // namespace kv
