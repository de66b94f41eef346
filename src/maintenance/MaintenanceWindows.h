#pragma once
// What the main window uses of maintenance: the windows by factory, and the backup and
// restore commands.

class QWidget;

namespace kv {

class TKVBaseForm;

// "数据删除选择窗口" (registered as "DeleteDataForm").
TKVBaseForm* NewDeleteDataForm(QWidget* owner);
// "数据修复管理窗口", modal ("DataRebuildForm").
void RunDataRebuildForm(QWidget* owner);

// The menu's "数据备份": asks where, packs, writes the archive, offers the document copy.
void BackupCommand(QWidget* owner);
// The start-up backup after "是否备份数据" was answered Yes.
void StartupBackup(QWidget* owner);
// The menu's "数据恢复": chooses the archive, asks, restores safely.
void RestoreCommand(QWidget* owner);

}  // namespace kv
