#pragma once
// The notice an unattended backup leaves when it fails: kvshop-admin writes it, the
// program shows it once at its next start. One file in $KVSHOP_HOME.

#include <QDateTime>
#include <QString>

namespace kv {

QString BackupFailureFile();
// Keeps the reason and the time beside those not shown yet; false when the file cannot
// be written.
bool RecordBackupFailure(const QString& reason, const QDateTime& when);
void ClearBackupFailure();
// The notice in the program's words (every failure kept), and the file removed; empty
// when there is none.
QString TakeBackupFailureNotice();

}  // namespace kv
