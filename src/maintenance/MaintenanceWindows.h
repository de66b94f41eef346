#pragma once
// What the main window uses of maintenance: the windows by factory, and the backup and
// restore commands.

class QObject;
class QWidget;

namespace kv {

class TKVBaseForm;

// "数据删除选择窗口" (registered as "DeleteDataForm").
TKVBaseForm* NewDeleteDataForm(QWidget* owner);
// "数据修复管理窗口", modal ("DataRebuildForm").
void RunDataRebuildForm(QWidget* owner);
// "数据备份设置窗口", modal ("BackupSetForm").
void RunBackupSetForm(QWidget* owner);
// While it lives, an hourly snapshot of the shop is taken in a process of its own
// (kvshop-admin snapshot) every BackupHourlyMinutes; a failure is kept for the notice
// of the next start. Owned by owner; null when the settings ask for none.
QObject* StartHourlySnapshots(QObject* owner);

// The menu's "数据备份": asks where, packs, writes the archive, offers the document copy.
void BackupCommand(QWidget* owner);
// The start-up backup after "是否备份数据" was answered Yes.
void StartupBackup(QWidget* owner);
// The menu's "数据恢复": chooses the archive, asks, restores safely.
void RestoreCommand(QWidget* owner);

}  // namespace kv
