#pragma once
// Repair of the database without widgets: the copy aside, the check of every table
// with the engine's integrity check and the schema, and, when anything is wrong, a
// rebuild into a fresh file from what can still be read, swapped in only when the
// fresh file checks sound. Every failure is listed; success only when every table
// verified or was rebuilt completely.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv {

class Database;

// folder + "/vevuvovi" + "数据修复前" + "yyyy-mm-dd hh.mm" + "备份文件"
QString RepairCopyName(const QString& folder, const QDateTime& now);

struct RepairResult {
    bool ok = false;      // every table verified or was rebuilt completely
    bool rebuilt = false; // a fresh file took the damaged one's place
    QStringList lines;    // per table what was found, each followed by a dashed line
};

// db: the shop's database, open or not (a file that cannot be opened is reported).
// progress(i, count) after each table.
RepairResult RepairDatabase(Database& db, const QString& dataDir, const std::function<void(int, int)>& progress = {});

}  // namespace kv
