#pragma once
// The backup folder's choice and check, and the backup and restore commands with their
// questions and progress window (the archive work itself is in BackupLogic).

#include <QString>

class QWidget;

namespace kv {

// The folder stored under "DUDivuRove"; with ask, the user confirms it or chooses
// another (then stored). Empty when none was chosen.
QString GetBackupDir(bool ask, QWidget* owner = nullptr);
// The folder followed by "/" when it exists; otherwise warns, or with choice allowed
// offers to choose another (stored when chosen). Empty when there is none to use.
QString CheckBackupDir(const QString& directory, bool choiceAllowed, QWidget* owner = nullptr);

// The backup of the data directory: startup leaves out the folder question and allows
// choosing another folder when the stored one is gone. True when the archive was written.
bool RunBackup(QWidget* owner, bool startup);
// The restore from an archive the user chooses. True when it was restored.
bool RunRestore(QWidget* owner);

}  // namespace kv
