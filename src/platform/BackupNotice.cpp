#include "platform/BackupNotice.h"

#include "data/SafeFiles.h"
#include "platform/Home.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace kv {

QString BackupFailureFile() { return KvshopHome() + QStringLiteral("/backup-failed.txt"); }

bool RecordBackupFailure(const QString& reason, const QDateTime& when) {
    MakePrivateDir(KvshopHome());
    QSaveFile f(BackupFailureFile());
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(when.toString(QStringLiteral("yyyy-MM-dd hh:mm")).toUtf8() + '\n' + reason.toUtf8() + '\n');
    return f.commit();
}

void ClearBackupFailure() { QFile::remove(BackupFailureFile()); }

QString TakeBackupFailureNotice() {
    QFile f(BackupFailureFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll()).trimmed();
    f.close();
    f.remove();
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    const QString when = nl < 0 ? text : text.left(nl);
    const QString reason = nl < 0 ? QString() : text.mid(nl + 1);
    return QStringLiteral("自动数据备份没有成功 (") + when + QStringLiteral(")：\n") + reason +
           QStringLiteral("\n请检查数据备份保存位置，然后手工备份一次数据");
}

}  // namespace kv
