/*
 * Runs the backup and restore commands on the user's side. The folder stored under kSetting is
 * confirmed or chosen, then checked. RunBackup packs the database and hands a BackupJob to
 * RunBackupJob, while RunRestore picks an archive, finds a key for an encrypted one and passes a
 * RestoreRequest to RestoreShopData. Both report percent through percentOn and show their single
 * outcome message only after the ProgressRun block has ended.
 */
#include "maintenance/KVbackupUnit.h"

#include "controls/FileChooser.h"
#include "controls/FolderFormUnit.h"
#include "controls/KVThreadUnit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "maintenance/BackupJob.h"
#include "maintenance/BackupLogic.h"
#include "maintenance/PassphraseFormUnit.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/PackTableLogic.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>

namespace kv {

namespace {

// Settings key of the backup folder; every non-empty folder choice rewrites it, and RunRestore's
// file chooser starts there.
const QString kSetting = QStringLiteral("DUDivuRove");

QString chooseAndStore(const QString& initial, QWidget* owner) {
    const QString chosen = ChooseFolder(initial, owner);
    if (!chosen.isEmpty()) WriteSetting(kSetting, chosen);
    return chosen;
}

// The progress window's first bar in percent, redrawn only when the figure changes.
std::function<void(const QString&, int, bool&)> percentOn(TKVThread& progress) {
    // Shared so that every copy of the function compares with the same last figure: calls with 5,
    // 5, 6 redraw the bar twice. progress is held by reference, so the function may only run while
    // that TKVThread lives, as it does in both callers.
    auto last = std::make_shared<int>(-1);
    return [&progress, last](const QString&, int percent, bool&) {
        if (percent == *last) return;
        *last = percent;
        progress.setStep(percent);
    };
}

}  // namespace

// With ask, a stored folder is offered in a question and a No opens the chooser at it; without ask
// it is used silently, and only when none is stored does a warning come before the chooser.
QString GetBackupDir(bool ask, QWidget* owner) {
    const QString stored = ReadSetting(kSetting);
    if (ask) {
        if (!stored.isEmpty() && AskYesNoOn(owner, QStringLiteral("是否备份文件保存到:") + stored)) return stored;
        return chooseAndStore(stored, owner);
    }
    if (!stored.isEmpty()) return stored;
    ShowWarningOn(owner, QStringLiteral("必须选择数据备份保存位置"));
    return chooseAndStore(stored, owner);
}

QString CheckBackupDir(const QString& directory, bool choiceAllowed, QWidget* owner) {
    auto withSlash = [](QString d) { return d.endsWith(QLatin1Char('/')) ? d : d + QLatin1Char('/'); };
    // The folder itself must exist (a stored folder without its last "/" would otherwise
    // pass on its parent and the archive could not be written).
    if (!directory.isEmpty() && QFileInfo(directory).isDir()) return withSlash(directory);
    const QString head = QStringLiteral("指定保存数据备份文件的路径是:") + directory + QLatin1Char('\n');
    if (!choiceAllowed) {
        ShowWarningOn(owner, head + QStringLiteral("此路径不存在,不能保存数据备份文件"));
        return {};
    }
    if (!AskYesNoOn(owner, head + QStringLiteral("此路径不存在,是否选择新的保存数据备份文件的路径"))) {
        ShowWarningOn(owner, QStringLiteral("没有指定新的保存数据备份文件的路径") + QLatin1Char('\n') + QStringLiteral("不能备份数据"));
        return {};
    }
    // The choice is stored before the isDir test, so even a folder that then fails that test
    // replaces the setting.
    const QString chosen = chooseAndStore(directory, owner);
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir()) return withSlash(chosen);
    ShowWarningOn(owner, QStringLiteral("选择的保存数据备份文件的路径是:") + chosen + QLatin1Char('\n') +
                             QStringLiteral("此路径不存在,不能保存数据备份文件"));
    return {};
}

bool RunBackup(QWidget* owner, bool startup) {
    // The menu run (startup false) confirms the folder but may not pick another when it is
    // missing; the startup run skips the question but may choose anew when the stored folder is
    // gone.
    QString dir = GetBackupDir(!startup, owner);
    if (dir.isEmpty()) {
        ShowWarningOn(owner, QStringLiteral("没有指定保存备份文件的位置,不能备份数据"));
        return false;
    }
    if (QDir(dir) == QDir(AppDataDir)) dir = AppInstallDir;  // never into the data itself
    dir = CheckBackupDir(dir, startup, owner);
    if (dir.isEmpty()) return false;

    Database& db = Database::main();
    TKVThread progress;
    progress.Caption = QStringLiteral("正在备份数据.....");
    progress.ProgressBar1 = true;
    QString error;
    const QDateTime now = QDateTime::currentDateTime();
    BackupJobResult result;
    {
        // ProgressRun lives only for this block, so the messages below come after it.
        ProgressRun run(progress);
        progress.setStepCount(100);
        // A ShopBusyError lets the backup go on with unpacked tables; any other Exception becomes
        // the error and no archive is written.
        try {
            TKVPackTable pack;
            pack.DataBase = &db;
            pack.PackAllTables();
        } catch (const ShopBusyError&) {
            // A till is selling: the backup goes on unpacked (its snapshot is consistent anyway).
        } catch (const Exception& e) {
            error = QStringLiteral("数据备份失败") + QLatin1Char('\n') + e.message();
        }
        if (error.isEmpty()) {
            // The chosen folder, and the second destination of the settings when there is one.
            BackupJob job;
            job.target = dir;
            job.toSecond = true;
            job.now = now;
            job.store = AppStoreName;
            job.progress = percentOn(progress);
            result = RunBackupJob(db, job);
            // The first destination's error becomes the message, or an empty one through value(0)
            // when there is no destination.
            if (result.archive().isEmpty()) error = result.destinations.value(0).error;
        }
    }
    if (!error.isEmpty()) {
        ShowErrorOn(owner, error);
        return false;
    }
    const QString archive = result.archive();
    QString done = QStringLiteral("数据库成功备份到：") + archive;
    // What became of the second destination is said with it: a missing stick is no silence.
    for (const QString& line : result.lines().mid(1)) done += QLatin1Char('\n') + line;
    const QString documents = QDir(AppInstallDir).filePath(QStringLiteral("DataFile"));
    // Offered only when the install folder is known and holds DataFile; the manual-copy note is
    // added only after a Yes and a false from CopyFiles, and the backup counts as done either way.
    if (!AppInstallDir.isEmpty() && QFileInfo(documents).isDir() && AskYesNoOn(owner, QStringLiteral("是否备份电子文件")) &&
        !CopyFiles(documents + QStringLiteral("/*"), DocumentBackupName(dir, AppStoreName, now)))
        done += QLatin1Char('\n') +
                QStringLiteral("divuzur电子文档需要手工备份,如果要备份电子文档请将软件安装目录下的DataFile目录下的文件复制到其他地方保存起来");
    ShowWarningOn(owner, done);
    return true;
}

bool RunRestore(QWidget* owner) {
    const QString file = ChooseOpenFile({}, ReadSetting(kSetting), owner);
    if (file.isEmpty()) return false;
    if (!AskYesNoOn(owner, QStringLiteral("如果进行恢复操作，该备份文件以后进行的数据库操作的数据会丢失，") + QLatin1Char('\n') +
                               QStringLiteral("是否用文件：\"") + file + QStringLiteral("\" 恢复数据库")))
        return false;
    // An encrypted archive opens with a key of this machine's settings, or the user gives it.
    QList<ArchiveKey> keys = BackupSettings::read().keys();
    const ArchiveKey::Kind kind = EncryptedArchiveKind(file);
    // The key the user gives is prepended so it is tried first; plain archives, and ones a
    // settings key opens, ask nothing.
    if (kind != ArchiveKey::Kind::None && !KeyOpensArchive(file, keys)) {
        const ArchiveKey given = AskArchiveKey(kind, owner);
        if (!given.isSet()) return false;
        keys.prepend(given);
    }
    TKVThread progress;
    progress.Caption = QStringLiteral("正在恢复数据.....");
    progress.ProgressBar1 = true;
    RestoreRequest r;
    r.archive = file;
    r.dataDir = AppDataDir;
    r.needDisk = [owner](int volume, bool& go) {
        go = AskYesNoOn(owner, QStringLiteral("请插入一个空白的磁盘%1并且按《确定》按钮继续。").arg(volume));
    };
    r.keys = keys;
    r.userId = AppUserId;
    r.userName = AppUserName;
    QString undo, note;
    r.undoArchive = &undo;
    r.note = &note;
    QString error;
    {
        ProgressRun run(progress);
        progress.setStepCount(100);
        r.progress = percentOn(progress);
        // With no database of that name, an unopened default Database is passed so that
        // RestoreShopData still gets a reference.
        Database* db = Database::find(QString::fromUtf8(kDatabaseName));
        Database closed;
        error = RestoreShopData(db ? *db : closed, r);
    }
    if (!error.isEmpty()) {
        ShowErrorOn(owner, error);
        return false;
    }
    QString done = QStringLiteral("备份的数据库文件已成功恢复");
    if (!undo.isEmpty()) done += QLatin1Char('\n') + QStringLiteral("恢复前的数据保存在: ") + undo;
    if (!note.isEmpty()) done += QLatin1Char('\n') + note;
    ShowWarningOn(owner, done);
    return true;
}

void BackupCommand(QWidget* owner) { RunBackup(owner, false); }
void StartupBackup(QWidget* owner) { RunBackup(owner, true); }
void RestoreCommand(QWidget* owner) { RunRestore(owner); }

}  // namespace kv
